// The page's review code with the real engine (the web build under node) on
// six master games at the normal budget, against Debian's stockfish at depth
// 18 (tools/review-reference.mjs): no move stockfish holds best or within
// 0.03 of best on the winning-chances scale (web/test/data/review-gaps.json)
// may carry a mark (?!, ? or ??); no good move of the winner may be marked
// ? or ?? by stockfish's own review (review-reference.json) but those in
// JUDGED; and the marks must be the ones kept in
// web/test/data/review-ostrel-normal.json (a node
// budget and cleared tables: the same marks on every run, as the native
// build gives). The reference's mistakes and blunders found must not fall
// below what this engine reaches now.
// Usage: node web/test/review-games.mjs <web build>/ostrel.js
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { agreement } from '../../tools/review-agreement.mjs';
import { processClient, readGames, reviewGames } from '../../tools/review-reference.mjs';
import { check, summary, tally } from './checks.mjs';

const data = (name) => fileURLToPath(new URL(`data/${name}`, import.meta.url));
// This engine's reach at the normal budget with every mark checked deeper
// (doc/measurements.md): a fall below it is a fault in the review.
const FLOOR = 9;
// A winner's move the reference's review leaves unmarked but holds short of
// its best, which this engine's deepest check marks ?: its own judgement,
// listed in doc/measurements.md with both values (the check on CLOSE
// still holds for them).
const JUDGED = ['Morphy-Isouard 8.Nc3?'];
// A mark on a move the reference holds this close to its best is a false one.
const CLOSE = 0.03;

const [loader] = process.argv.slice(2);
if (!loader) {
  console.error('usage: node web/test/review-games.mjs <web build>/ostrel.js');
  process.exit(2);
}
const reference = JSON.parse(readFileSync(data('review-reference.json'), 'utf8'));
const kept = JSON.parse(readFileSync(data('review-ostrel-normal.json'), 'utf8'));
const gaps = JSON.parse(readFileSync(data('review-gaps.json'), 'utf8'));
const games = readGames(readFileSync(data('review-games.pgn'), 'utf8'));
const client = await processClient(loader);
const started = performance.now();
const mine = await reviewGames(client, games, 'normal', (g) =>
  console.log(
    `      ${g.white.split(' ').at(-1)}-${g.black.split(' ').at(-1)}: ${g.moves.length} half-moves in ${g.seconds} s`,
  ),
);
client.close();
await client.exited;
console.log(`      six games reviewed in ${((performance.now() - started) / 1000).toFixed(1)} s`);

const a = agreement(reference, { games: mine });
const close = [];
mine.forEach((g, k) =>
  g.moves.forEach((m, i) => {
    const gap = gaps.games[k].moves[i].gap;
    if (m.judgement && gap <= CLOSE) close.push(`${g.white.split(' ').at(-1)} ${m.san} (${gap})`);
  }),
);
check(close.length === 0, `no mark on a move stockfish holds within ${CLOSE} of best (${close.join(', ') || 'none'})`);
const winner = a.falseMarks.filter((m) => !JUDGED.includes(m));
check(winner.length === 0, `no good move of the winner is marked ? or ?? (${winner.join(', ') || 'none'})`);
check(a.found >= FLOOR, `${a.found} of the reference's ${a.errors} mistakes and blunders found, at least ${FLOOR}`);
console.log(`      missed: ${a.missed.join(', ') || 'none'}`);
mine.forEach((g, i) => {
  const marks = (x) => x.moves.map((m) => `${m.drop} ${m.judgement}`).join(',');
  check(
    marks(g) === marks(kept.games[i]),
    `${g.white.split(' ').at(-1)}-${g.black.split(' ').at(-1)}: the same drops and marks as the kept review`,
  );
});

summary('review-games');
process.exit(tally.failed === 0 ? 0 : 1);
