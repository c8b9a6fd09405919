#!/usr/bin/env node
// Reviews the games of a PGN file with a UCI engine, the way the page does
// (web/src/review: the same searches, the same winning-chances formula and
// thresholds), and prints the marks as JSON.
//
//   node tools/review-reference.mjs <engine> <budget> <games.pgn> [threads]
//     engine: a UCI program, or the web build's loader (ostrel.js), run by node
//     budget: 'depth 18', a node count, or quick | normal | deep
//
// The reference the page's review is checked against is Debian's stockfish
// at depth 18 on one thread (a repeatable budget):
//   node tools/review-reference.mjs /usr/games/stockfish 'depth 18' \
//     web/test/data/review-games.pgn > web/test/data/review-reference.json
// The kept file was made when the review searched the positions first to
// last and judged a move by the drop between two searches; made again the
// way the review works now, stockfish marks 20 of its 21 mistakes and
// blunders ? or ?? again (9...c6 of the Immortal becomes ?!) and finds two
// more, so the kept one stays the reference.
// The page's own review at the normal budget, which web/test/review-games.mjs
// compares each run with (the native build gives the web build's nodes):
//   node tools/review-reference.mjs build/ostrel normal \
//     web/test/data/review-games.pgn > web/test/data/review-ostrel-normal.json
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const require = createRequire(`${here}../web/package.json`);
const { Chess } = require('chess.js');
const { startReview } = await import(`${here}../web/src/review/driver.js`);

// A UCI engine process as a client: send(line), onLine(callback). A path
// ending in .js is the web build's loader: the WebAssembly engine under node.
export function processClient(path, { threads = 1 } = {}) {
  const [command, args] = path.endsWith('.js') ? [process.execPath, ['--no-experimental-fetch', path]] : [path, []];
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const listeners = new Set();
  createInterface({ input: child.stdout }).on('line', (line) => listeners.forEach((l) => l(line.trim())));
  const client = {
    send: (line) => child.stdin.write(`${line}\n`),
    onLine(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    close: () => child.stdin.end('quit\n'),
    exited: new Promise((resolve) => child.on('exit', resolve)),
  };
  const ready = new Promise((resolve) => {
    const off = client.onLine((line) => {
      if (line !== 'readyok') return;
      off();
      resolve(client);
    });
  });
  client.send('uci');
  client.send(`setoption name Threads value ${threads}`);
  client.send('isready');
  return ready;
}

export function readGames(text) {
  return text.split(/\n(?=\[Event )/).filter((g) => g.trim()).map((pgn) => {
    const chess = new Chess();
    chess.loadPgn(pgn);
    const moves = chess.history({ verbose: true });
    return { headers: chess.getHeaders(), san: moves.map((m) => m.san), game: { moves: moves.map((m) => m.lan) } };
  });
}

// Reviews each game; per move: its SAN, the mover, the drop and the mark.
// onGame(entry) after each game.
export async function reviewGames(client, games, budget, onGame = () => {}) {
  const out = [];
  for (const g of games) {
    const started = performance.now();
    const { review } = await startReview(client, g.game, { budget }).promise;
    out.push({
      white: g.headers.White, black: g.headers.Black, date: g.headers.Date, result: g.headers.Result,
      seconds: Number(((performance.now() - started) / 1000).toFixed(2)),
      moves: review.moves.map((m) => ({ san: m.san, mover: m.mover, drop: Number(m.drop.toFixed(2)), judgement: m.judgement })),
      accuracy: { w: Number(review.summary.w.accuracy.toFixed(1)), b: Number(review.summary.b.accuracy.toFixed(1)) },
    });
    onGame(out.at(-1));
  }
  return out;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [engine, budgetText, pgnFile, threads = '1'] = process.argv.slice(2);
  if (!engine || !budgetText || !pgnFile) {
    console.error('usage: node tools/review-reference.mjs <engine> <budget> <games.pgn> [threads]');
    process.exit(2);
  }
  const budget = /^\d+$/.test(budgetText) ? Number(budgetText) : budgetText;
  const client = await processClient(engine, { threads: Number(threads) });
  const games = await reviewGames(client, readGames(readFileSync(pgnFile, 'utf8')), budget);
  client.close();
  console.log(JSON.stringify({ engine: engine.split('/').at(-1), budget: budgetText, games }, null, 1));
}
