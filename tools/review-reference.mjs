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
// With --gaps it prints instead, for every move of the games, how far the
// engine holds it from its own best move: the best move's score and the
// move's own (go ... searchmoves) from the same position, each from a
// cleared table, as a fall in the mover's winning chances on the -1..1
// scale. A review's mark on a move held within 0.03 of best is a false one:
//   node tools/review-reference.mjs --gaps /usr/games/stockfish 'depth 18' \
//     web/test/data/review-games.pgn > web/test/data/review-gaps.json
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const require = createRequire(`${here}../web/package.json`);
const { Chess } = require('chess.js');
const { startReview } = await import(`${here}../web/src/review/driver.js`);
const { gamePositions } = await import(`${here}../web/src/review/game.js`);
const { whiteChances } = await import(`${here}../web/src/review/judge.js`);
const { whiteScore } = await import(`${here}../web/src/engine/uci-info.js`);
const { createSearcher } = await import(`${here}../web/src/engine/uci-search.js`);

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
  return text
    .split(/\n(?=\[Event )/)
    .filter((g) => g.trim())
    .map((pgn) => {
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
      white: g.headers.White,
      black: g.headers.Black,
      date: g.headers.Date,
      result: g.headers.Result,
      seconds: Number(((performance.now() - started) / 1000).toFixed(2)),
      moves: review.moves.map((m) => ({
        san: m.san,
        mover: m.mover,
        drop: Number(m.drop.toFixed(2)),
        judgement: m.judgement,
      })),
      accuracy: { w: Number(review.summary.w.accuracy.toFixed(1)), b: Number(review.summary.b.accuracy.toFixed(1)) },
    });
    onGame(out.at(-1));
  }
  return out;
}

// The mover's winning chances (0..100) for a score from the mover's side.
function moverChances(score, turn) {
  const white = whiteChances(whiteScore(score, turn));
  return turn === 'w' ? white : 100 - white;
}

// Per move of one game: { san, best, gap } with gap on the -1..1 scale (0
// when the engine's choice is the move played).
export async function moveGaps(client, game, go) {
  const searcher = createSearcher(client);
  const out = [];
  for (const pos of gamePositions(game)) {
    if (!pos.uci) break;
    searcher.command('ucinewgame');
    const best = await searcher.search(pos.command, go);
    let gap = 0;
    if (best.best !== pos.uci) {
      searcher.command('ucinewgame');
      const own = await searcher.search(pos.command, `${go} searchmoves ${pos.uci}`);
      gap = (moverChances(best.score, pos.turn) - moverChances(own.score, pos.turn)) / 50;
    }
    out.push({ san: pos.san, mover: pos.turn, best: best.best, gap: Number(Math.max(0, gap).toFixed(3)) });
  }
  searcher.close();
  return out;
}

async function printGaps(engine, go, pgnFile) {
  const games = readGames(readFileSync(pgnFile, 'utf8'));
  // One engine process a game, three at a time: the machine is shared.
  const out = new Array(games.length);
  let next = 0;
  async function worker() {
    while (next < games.length) {
      const k = next++;
      const client = await processClient(engine);
      const g = games[k];
      out[k] = { white: g.headers.White, black: g.headers.Black, moves: await moveGaps(client, g.game, go) };
      client.close();
      console.error(`${g.headers.White} - ${g.headers.Black}: done`);
    }
  }
  await Promise.all([worker(), worker(), worker()]);
  console.log(JSON.stringify({ engine: engine.split('/').at(-1), budget: go, games: out }, null, 1));
}

if (process.argv[1] === fileURLToPath(import.meta.url) && process.argv[2] === '--gaps') {
  const [engine, go, pgnFile] = process.argv.slice(3);
  await printGaps(engine, go, pgnFile);
} else if (process.argv[1] === fileURLToPath(import.meta.url)) {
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
