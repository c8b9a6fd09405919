#!/usr/bin/env node
// How the page's PGN reader's time grows with hostile text
// (web/test/unit/pgn-hostile.mjs): each text read at 128 KB, 256 KB, 512 KB
// and 1 MB, the best of three runs at each length, and the growth exponent
// over the eightfold length (1: linear, 2: quadratic). A benchmark to run by
// hand on a quiet machine, not a test.
//
//   node tools/pgn-speed.mjs
import { performance } from 'node:perf_hooks';
import { importPgn, PgnError } from '../web/src/chess/pgn.js';
import { hostileTexts, MB } from '../web/test/unit/pgn-hostile.mjs';

const LENGTHS = [MB / 8, MB / 4, MB / 2, MB];
const RUNS = 3;

function readTime(text) {
  let best = Infinity;
  for (let r = 0; r < RUNS; r++) {
    const start = performance.now();
    try {
      importPgn(text);
    } catch (e) {
      if (!(e instanceof PgnError)) throw e;
    }
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

const byLength = LENGTHS.map((length) => hostileTexts(length).map(([, text]) => readTime(text)));
console.log(`${'text'.padEnd(34)}${LENGTHS.map((l) => `${l / 1024} KB`.padStart(10)).join('')}  growth`);
hostileTexts(MB).forEach(([name], i) => {
  const ms = byLength.map((row) => row[i]);
  const growth = Math.log2(Math.max(ms.at(-1), 0.01) / Math.max(ms[0], 0.01)) / Math.log2(LENGTHS.at(-1) / LENGTHS[0]);
  console.log(`${name.padEnd(34)}${ms.map((t) => `${t.toFixed(1)} ms`.padStart(10)).join('')}  ${growth.toFixed(2)}`);
});
