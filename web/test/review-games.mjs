// The page's review code with the real engine (the web build under node) on
// six master games at the normal budget, against the reference review of the
// same games by Debian's stockfish at depth 18 with the same formula
// (web/test/data/review-reference.json, made by tools/review-reference.mjs):
// no good move of the winner may be marked ? or ??, and the marks must be the
// ones kept in web/test/data/review-ostrel-normal.json (a node budget and a
// cleared table: the same marks on every run, as the native build gives).
// The share of the reference's mistakes and blunders found is printed
// against its 80 % goal and must not fall below what this engine reaches.
// Usage: node web/test/review-games.mjs <web build>/ostrel.js
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { agreement } from '../../tools/review-agreement.mjs';
import { processClient, readGames, reviewGames } from '../../tools/review-reference.mjs';
import { check, summary, tally } from './checks.mjs';

const data = (name) => fileURLToPath(new URL(`data/${name}`, import.meta.url));
const GOAL = 0.8;
// This engine's reach at the normal budget (11 of 21): a fall below it is a
// fault in the review. The rest are moves its own search, at any budget
// tried, finds best or close to it (9...c6 and 11...cxb5 of the Immortal).
const FLOOR = 11;

const [loader] = process.argv.slice(2);
if (!loader) {
  console.error('usage: node web/test/review-games.mjs <web build>/ostrel.js');
  process.exit(2);
}
const reference = JSON.parse(readFileSync(data('review-reference.json'), 'utf8'));
const kept = JSON.parse(readFileSync(data('review-ostrel-normal.json'), 'utf8'));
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
check(a.falseMarks.length === 0, `no good move of the winner is marked ? or ?? (${a.falseMarks.join(', ') || 'none'})`);
check(a.found >= FLOOR, `${a.found} of the reference's ${a.errors} mistakes and blunders found, at least ${FLOOR}`);
console.log(
  `      goal ${GOAL * 100} %: ${a.share >= GOAL ? 'reached' : 'not reached'} (${Math.round(a.share * 100)} %); missed: ${a.missed.join(', ') || 'none'}`,
);
mine.forEach((g, i) => {
  const marks = (x) => x.moves.map((m) => `${m.drop} ${m.judgement}`).join(',');
  check(
    marks(g) === marks(kept.games[i]),
    `${g.white.split(' ').at(-1)}-${g.black.split(' ').at(-1)}: the same drops and marks as the kept review`,
  );
});

summary('review-games');
process.exit(tally.failed === 0 ? 0 : 1);
