#!/usr/bin/env node
// How far a review agrees with a reference review of the same games (both
// from tools/review-reference.mjs): the share of the reference's mistakes
// and blunders the review marks ? or ??, and the winner's moves the
// reference finds good (no mark) that the review marks ? or ??.
//
//   node tools/review-agreement.mjs <reference.json> <review.json>
// Exits 1 when under 80 % are found or a good move of the winner is marked.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const MARK = { inaccuracy: '?!', mistake: '?', blunder: '??' };
const serious = (j) => j === 'mistake' || j === 'blunder';

export function agreement(reference, review) {
  const out = { errors: 0, found: 0, missed: [], falseMarks: [] };
  reference.games.forEach((ref, g) => {
    const mine = review.games[g];
    const winner = { '1-0': 'w', '0-1': 'b' }[ref.result];
    ref.moves.forEach((m, i) => {
      const them = mine.moves[i];
      const name = `${ref.white.split(' ').at(-1)}-${ref.black.split(' ').at(-1)} ${Math.floor(i / 2) + 1}${i % 2 ? '...' : '.'}${m.san}`;
      if (serious(m.judgement)) {
        out.errors++;
        if (serious(them.judgement)) out.found++;
        else out.missed.push(`${name}${MARK[m.judgement]} (${MARK[them.judgement] ?? 'unmarked'})`);
      }
      if (m.mover === winner && !m.judgement && serious(them.judgement)) out.falseMarks.push(`${name}${MARK[them.judgement]}`);
    });
  });
  out.share = out.errors ? out.found / out.errors : 1;
  return out;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [refFile, reviewFile] = process.argv.slice(2);
  const a = agreement(JSON.parse(readFileSync(refFile, 'utf8')), JSON.parse(readFileSync(reviewFile, 'utf8')));
  console.log(`found ${a.found} of the reference's ${a.errors} mistakes and blunders (${Math.round(a.share * 100)} %)`);
  console.log(`missed: ${a.missed.join(', ') || 'none'}`);
  console.log(`good moves of the winner marked ? or ??: ${a.falseMarks.join(', ') || 'none'}`);
  process.exit(a.share >= 0.8 && a.falseMarks.length === 0 ? 0 : 1);
}
