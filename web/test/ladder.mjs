// The level ladder: games between the page's levels (the WebAssembly engine
// under node, the page's own level code, chess.js for the rules), between
// level 1 and a random mover, and between a level and an xboard engine.
//
// Usage: node ladder.mjs <loader.js> [--games N] [--jobs J] [--seed S]
//          [--pairs 1-2,2-3,...,1-random,4-fairymax] [--control 0:30] [--check]
//   a pair "A-B" plays N games, colours alternating, from varied openings;
//   A and B are level numbers (9 is full strength), "random", or the name of
//   an xboard engine in /usr/games (fairymax, hoichess, phalanx), which plays
//   with the clock "--control" (minutes:seconds for the game, no increment),
//   or a made-up level "c:nodes/candidates/temperature[/maxLoss/careless/carelessNodes]".
//   Prints a line per game, then per pair "A-B: A scored x/N (p %) +w =d -l".
//   --check: the short form for the test command; each pair must end with
//   every game legal and finished, full strength must open in more than one
//   way, and "ladder: N passed, M failed" is printed.
// Games between levels are reproducible: the seeds come from --seed, the
// pair's place in --pairs and the game's number, and the levels search by
// node counts; games against an xboard engine on its clock are not.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { Chess } from 'chess.js';
import { createLevelPlayer } from '../src/levels/player.js';
import { makeRng } from '../src/levels/levels.js';
import { check, summary, tally } from './checks.mjs';

const args = process.argv.slice(2);
const loader = args[0];
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const GAMES = Number(opt('games', 40));
const JOBS = Math.min(4, Number(opt('jobs', 4)));
const SEED = Number(opt('seed', 1));
const CONTROL = opt('control', '0:30');
const CHECK = args.includes('--check');
const PAIRS = opt('pairs', '1-random,1-2,2-3,3-4,4-5,5-6,6-7,7-8,8-9').split(',');
const MAX_PLIES = 400;

// Short, common starting lines; each is played twice, colours swapped.
const OPENINGS = [
  'e2e4 e7e5 g1f3 b8c6', 'e2e4 c7c5 g1f3 d7d6', 'd2d4 d7d5 c2c4 e7e6', 'd2d4 g8f6 c2c4 g7g6',
  'e2e4 e7e6 d2d4 d7d5', 'e2e4 c7c6 d2d4 d7d5', 'c2c4 e7e5 b1c3 g8f6', 'g1f3 d7d5 g2g3 g8f6',
  'd2d4 g8f6 c2c4 e7e6', 'e2e4 d7d5 e4d5 d8d5', 'e2e4 e7e5 f1c4 g8f6', 'd2d4 d7d5 g1f3 g8f6',
  'e2e4 g7g6 d2d4 f8g7', 'b2b3 e7e5 c1b2 b8c6', 'e2e4 c7c5 b1c3 b8c6', 'd2d4 f7f5 g2g3 g8f6',
  'e2e4 e7e5 g1f3 g8f6', 'c2c4 c7c5 g1f3 g8f6', 'e2e4 d7d6 d2d4 g8f6', 'f2f4 d7d5 g1f3 g8f6',
].map((s) => s.split(' '));

// --- A process speaking lines ---------------------------------------------------

function lineProcess(command, argv) {
  const child = spawn(command, argv, { stdio: ['pipe', 'pipe', 'ignore'] });
  const listeners = new Set();
  let partial = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => {
    partial += text;
    let nl;
    while ((nl = partial.indexOf('\n')) >= 0) {
      const line = partial.slice(0, nl).replace(/\r$/, '');
      partial = partial.slice(nl + 1);
      for (const l of [...listeners]) l(line);
    }
  });
  child.stdin.on('error', () => {});
  return {
    send: (line) => child.stdin.write(`${line}\n`),
    onLine: (cb) => {
      listeners.add(cb);
      return () => listeners.delete(cb);
    },
    kill: () => child.kill(),
  };
}

// The next line that matches, or null after ms.
function nextLine(proc, pattern, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      off();
      resolve(null);
    }, ms);
    const off = proc.onLine((line) => {
      if (pattern.test(line)) {
        clearTimeout(timer);
        off();
        resolve(line);
      }
    });
  });
}

// --- Players: newGame(), move(game) -> uci, close() ------------------------------

function levelPlayer(level, seed) {
  const proc = lineProcess(process.execPath, ['--no-experimental-fetch', loader]);
  const player = createLevelPlayer(proc, { level, seed });
  return {
    name: typeof level === 'object' ? level.name : level === 9 ? 'full' : `L${level}`,
    newGame: () => player.newGame(),
    move: async (game) => (await player.chooseMove(game)).move,
    close: () => {
      player.close();
      proc.send('quit');
    },
  };
}

function randomPlayer(seed) {
  const rng = makeRng(seed);
  return {
    name: 'random',
    newGame: async () => {},
    move: async (game) => {
      const chess = replay(game.moves);
      const legal = chess.moves({ verbose: true });
      const m = legal[Math.floor(rng() * legal.length)];
      return m.from + m.to + (m.promotion ?? '');
    },
    close: () => {},
  };
}

// An xboard (CECP) engine on a game clock: it is told the moves in force
// mode, and "go" when it is to move; its clock is kept here.
function xboardPlayer(name) {
  const path = `/usr/games/${name}`;
  const proc = lineProcess(path, name === 'hoichess' ? ['-x'] : []);
  const [min, sec] = CONTROL.split(':').map(Number);
  const total = (min * 60 + (sec || 0)) * 1000;
  let clock = total;
  let told = 0;
  let usermove = false;
  const ready = (async () => {
    const features = proc.onLine((line) => {
      if (/usermove=1/.test(line)) usermove = true;
    });
    proc.send('xboard');
    proc.send('protover 2');
    await nextLine(proc, /done=1/, 2000);
    features();
  })();
  const say = (m) => proc.send(usermove ? `usermove ${m}` : m);
  return {
    name,
    newGame: async () => {
      await ready;
      clock = total;
      told = 0;
      proc.send('new');
      proc.send('random');
      proc.send(`level 0 ${CONTROL} 0`);
      proc.send('post');
      proc.send('force');
    },
    move: async (game) => {
      for (; told < game.moves.length; told++) say(game.moves[told]);
      proc.send(`time ${Math.max(1, Math.round(clock / 10))}`);
      proc.send(`otim ${Math.round(total / 10)}`);
      const t0 = performance.now();
      proc.send('go');
      const line = await nextLine(proc, /^(move |resign|[01]-[01]|1\/2-1\/2)/, clock + 5000);
      clock -= performance.now() - t0;
      proc.send('force');
      if (!line || !line.startsWith('move ')) return line && line.startsWith('resign') ? 'resign' : null;
      told++;
      const move = line.slice(5).trim();
      if (clock <= 0) return 'flag';
      return move;
    },
    close: () => {
      proc.send('quit');
      setTimeout(() => proc.kill(), 500);
    },
  };
}

// "c:nodes/candidates/temperature/maxLoss/careless/carelessNodes": a level
// made up on the command line, for tuning the table.
function customLevel(who) {
  const given = who.slice(2).split('/').map(Number);
  const [nodes, candidates, temperature, maxLoss, careless, carelessNodes] = [1, 99, 0, 1e9, 0, 1].map((d, i) =>
    Number.isFinite(given[i]) ? given[i] : d);
  return { level: 0, name: who, nodes, candidates, temperature, maxLoss, careless, carelessNodes };
}

function makePlayer(who, seed) {
  if (who === 'random') return randomPlayer(seed);
  if (who.startsWith('c:')) return levelPlayer(customLevel(who), seed);
  if (/^\d+$/.test(who)) return levelPlayer(Number(who), seed);
  if (existsSync(`/usr/games/${who}`)) return xboardPlayer(who);
  throw new Error(`unknown player ${who}`);
}

// --- Games -------------------------------------------------------------------------

function replay(moves) {
  const chess = new Chess();
  for (const m of moves) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
  return chess;
}

function toUci(chess, text) {
  // Engines may write castling or promotion their own way; match it to a legal move.
  const legal = chess.moves({ verbose: true });
  const t = text.replace(/[=+#]/g, '');
  const hit = legal.find((m) => m.from + m.to + (m.promotion ?? '') === t.toLowerCase() || m.san.replace(/[+#]/g, '') === t ||
    (t === 'O-O' && m.san === 'O-O') || (t === 'O-O-O' && m.san === 'O-O-O'));
  return hit ? hit.from + hit.to + (hit.promotion ?? '') : null;
}

// Plays one game; white and black are players. Returns { result: 1 | 0.5 | 0
// for White, reason, moves, illegal }.
async function playGame(white, black, opening) {
  await white.newGame();
  await black.newGame();
  const chess = replay(opening);
  const moves = opening.slice();
  for (;;) {
    if (chess.isCheckmate()) return { result: chess.turn() === 'w' ? 0 : 1, reason: 'mate', moves };
    if (chess.isDraw() || chess.isStalemate() || chess.isThreefoldRepetition() || chess.isInsufficientMaterial())
      return { result: 0.5, reason: 'draw', moves };
    if (moves.length >= MAX_PLIES) return { result: 0.5, reason: 'length', moves };
    const side = chess.turn() === 'w' ? white : black;
    const text = await side.move({ moves });
    const lose = chess.turn() === 'w' ? 0 : 1;
    if (text === 'resign' || text === 'flag') return { result: lose, reason: text, moves };
    const uci = text ? toUci(chess, text) : null;
    if (!uci) return { result: lose, reason: `illegal move ${text} from ${side.name}`, moves, illegal: true };
    chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    moves.push(uci);
  }
}

// Plays a pair's games, at most JOBS at a time, each game with fresh players.
async function playPair(pair, pairIndex) {
  const [a, b] = pair.split('-');
  const jobs = [];
  for (let g = 0; g < GAMES; g++) jobs.push(g);
  const results = [];
  const worker = async () => {
    while (jobs.length) {
      const g = jobs.shift();
      const seed = SEED * 1000003 + pairIndex * 1009 + g * 7919;
      const pa = makePlayer(a, seed);
      const pb = makePlayer(b, seed + 1);
      const aWhite = g % 2 === 0;
      const opening = OPENINGS[Math.floor(g / 2) % OPENINGS.length];
      const t0 = performance.now();
      const r = await playGame(aWhite ? pa : pb, aWhite ? pb : pa, opening);
      pa.close();
      pb.close();
      const scoreA = aWhite ? r.result : 1 - r.result;
      results.push({ g, scoreA, ...r });
      console.log(`  ${pair} game ${g + 1}: ${aWhite ? `${pa.name}-${pb.name}` : `${pb.name}-${pa.name}`} ` +
        `${r.result === 1 ? '1-0' : r.result === 0 ? '0-1' : '1/2'} (${r.reason}, ${r.moves.length} plies, ` +
        `${((performance.now() - t0) / 1000).toFixed(1)} s)`);
    }
  };
  await Promise.all(Array.from({ length: Math.min(JOBS, GAMES) }, worker));
  return results;
}

const table = [];
for (const [i, pair] of PAIRS.entries()) {
  const t0 = performance.now();
  const results = await playPair(pair, i);
  const points = results.reduce((s, r) => s + r.scoreA, 0);
  const w = results.filter((r) => r.scoreA === 1).length;
  const d = results.filter((r) => r.scoreA === 0.5).length;
  const l = results.length - w - d;
  const pct = (100 * points) / results.length;
  const line = `${pair}: ${pair.split('-')[0]} scored ${points}/${results.length} (${pct.toFixed(1)} %) +${w} =${d} -${l}` +
    ` in ${((performance.now() - t0) / 1000).toFixed(0)} s`;
  console.log(line);
  table.push(line);
  if (CHECK) {
    check(results.every((r) => !r.illegal), `${pair}: every move legal (${results.length} games)`);
    check(results.every((r) => ['mate', 'draw', 'length', 'resign', 'flag'].includes(r.reason)), `${pair}: every game ends by the rules`);
  }
}
console.log('\n' + table.join('\n'));
if (CHECK) {
  // Variety: full strength, from the initial position, with four seeds.
  const lines = new Set();
  for (let seed = 1; seed <= 4; seed++) {
    const p = makePlayer('9', seed);
    await p.newGame();
    const moves = [];
    for (let i = 0; i < 4; i++) moves.push(await p.move({ moves }));
    p.close();
    lines.add(moves.join(' '));
  }
  check(lines.size >= 2, `full strength opens in ${lines.size} ways with four seeds: ${[...lines].join(' | ')}`);
  summary('ladder');
  process.exit(tally.failed === 0 ? 0 : 1);
}
process.exit(0);
