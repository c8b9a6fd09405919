#!/usr/bin/env node
// Measures Ostrel's levels (UCI_Elo, Skill Level): matches between two players over pipes,
// with a clock the driver keeps, chess.js for legality and the game's end.
//
//   node tools/calibrate-elo.mjs match A B [--games N] [--tc 10+0.1] [--jobs 6]
//   node tools/calibrate-elo.mjs table [--games N] [--first K] [--tc 10+0.1] [--jobs 6]
//       [--levels 1400,1700,2075] [--ladder 18,17,...]
//   either with [--chess960 random|openings] [--seed S] [--openings none] [--record FILE]
//
// A player is one of
//   ostrel:ELO        Ostrel with UCI_LimitStrength true and UCI_Elo ELO (1400..2075)
//   skill:N           Ostrel at Skill Level N (0..20; 20 is full strength)
//   ostrel:full       Ostrel at full strength
//   stockfish:ELO     Debian's stockfish with UCI_LimitStrength true (1350..2850)
//   stockfish:full    stockfish at full strength
//   greedy            mates in one if it can, else takes the most valuable piece it can,
//                     else plays a random move
//
// `table` plays Ostrel at X against stockfish at X for each of --levels, then
// Ostrel's ladder by Skill Level: each --ladder entry against the next one
// in the list, and prints the table the README shows. Each opening line is played
// twice, colours swapped. Games run --jobs at a time; a game ends by the
// rules of chess (mate, stalemate, threefold, fifty moves, bare material),
// on time, or at --max-plies (a draw). --chess960 turns UCI_Chess960 on for
// both players; `random` plays random Chess960 starts (from --seed, never
// the standard array) instead of the opening lines, `openings` the same
// lines as in standard chess. Those games go by chessops' rules, which take
// castling only as the king taking its own rook. --record writes a JSON line
// a game (start, moves, result for White, why). Environment: OSTREL (the engine,
// default build/ostrel), STOCKFISH (default /usr/games/stockfish).
import { spawn } from 'node:child_process';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { appendFileSync } from 'node:fs';
import { grabMove, makeRng } from '../web/test/grabber.mjs';
import { START_FEN, chess960Fen, gameEnd, uciMove } from '../web/src/chess/rules.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'web', 'package.json'));
const { Chess } = require('chess.js');

const OSTREL = process.env.OSTREL ?? path.join(here, '..', 'build', 'ostrel');
const STOCKFISH = process.env.STOCKFISH ?? '/usr/games/stockfish';

// Short, common opening lines; each is played with both colours.
const OPENINGS = [
  'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6',
  'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5',
  'e2e4 c7c5 g1f3 d7d6 d2d4 c5d4',
  'e2e4 c7c5 b1c3 b8c6 g2g3 g7g6',
  'e2e4 e7e6 d2d4 d7d5 b1c3 g8f6',
  'e2e4 c7c6 d2d4 d7d5 e4e5 c8f5',
  'e2e4 d7d5 e4d5 d8d5 b1c3 d5a5',
  'e2e4 d7d6 d2d4 g8f6 b1c3 g7g6',
  'd2d4 d7d5 c2c4 e7e6 b1c3 g8f6',
  'd2d4 d7d5 c2c4 c7c6 g1f3 g8f6',
  'd2d4 g8f6 c2c4 g7g6 b1c3 f8g7',
  'd2d4 g8f6 c2c4 e7e6 b1c3 f8b4',
  'd2d4 g8f6 c2c4 e7e6 g1f3 b7b6',
  'd2d4 f7f5 g2g3 g8f6 f1g2 e7e6',
  'c2c4 e7e5 b1c3 g8f6 g1f3 b8c6',
  'c2c4 c7c5 g1f3 g8f6 b1c3 b8c6',
  'g1f3 d7d5 g2g3 g8f6 f1g2 c7c6',
  'g1f3 g8f6 c2c4 b7b6 g2g3 c8b7',
  'e2e4 e7e5 f2f4 e5f4 g1f3 g7g5',
  'e2e4 g7g6 d2d4 f8g7 b1c3 d7d6',
  'd2d4 d7d5 c1f4 g8f6 e2e3 e7e6',
  'e2e4 e7e5 g1f3 g8f6 f3e5 d7d6',
  'e2e4 c7c5 g1f3 e7e6 d2d4 c5d4',
  'b2b3 e7e5 c1b2 b8c6 e2e3 g8f6',
  'd2d4 g8f6 g1f3 d7d5 e2e3 e7e6',
];

function uciOf(m) {
  return m.from + m.to + (m.promotion ?? '');
}

class UciEngine {
  constructor(command, options) {
    this.proc = spawn(command, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.buffer = '';
    this.waiters = [];
    this.proc.stdout.on('data', (d) => {
      this.buffer += d.toString();
      let i;
      while ((i = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, i).trim();
        this.buffer = this.buffer.slice(i + 1);
        this.waiters = this.waiters.filter((w) => !w(line));
      }
    });
    this.options = options;
  }

  send(line) {
    this.proc.stdin.write(line + '\n');
  }

  // Resolves with the first line for which test is true.
  until(test) {
    return new Promise((resolve) => {
      this.waiters.push((line) => {
        if (!test(line)) return false;
        resolve(line);
        return true;
      });
    });
  }

  async start() {
    this.send('uci');
    await this.until((l) => l === 'uciok');
    for (const [name, value] of Object.entries(this.options)) this.send(`setoption name ${name} value ${value}`);
    this.send('isready');
    await this.until((l) => l === 'readyok');
  }

  async newGame() {
    this.send('ucinewgame');
    this.send('isready');
    await this.until((l) => l === 'readyok');
  }

  async move(startMoves, clock, chess, startFen) {
    const from = startFen ? `fen ${startFen}` : 'startpos';
    this.send(`position ${from} moves ${startMoves.join(' ')}`.trim());
    this.send(`go wtime ${clock.w} btime ${clock.b} winc ${clock.inc} binc ${clock.inc}`);
    const line = await this.until((l) => l.startsWith('bestmove'));
    return line.split(/\s+/)[1];
  }

  quit() {
    this.send('quit');
  }
}

class GreedyPlayer {
  constructor(seed) {
    this.rng = makeRng(seed);
  }
  async start() {}
  async newGame() {}
  async move(moves, clock, chess) {
    return grabMove(chess.moves({ verbose: true }), this.rng);
  }
  quit() {}
}

function makePlayer(who, seed, chess960) {
  const player = makeNamedPlayer(who, seed, chess960 ? { UCI_Chess960: 'true' } : {});
  player.name = who;
  return player;
}

function makeNamedPlayer(who, seed, variant) {
  if (who === 'greedy') return new GreedyPlayer(seed);
  const [name, level] = who.split(':');
  if (name === 'skill') return new UciEngine(OSTREL, { 'Skill Level': level, ...variant });
  const limit = { ...(level && level !== 'full' ? { UCI_LimitStrength: 'true', UCI_Elo: level } : {}), ...variant };
  if (name === 'ostrel') return new UciEngine(OSTREL, limit);
  if (name === 'stockfish') return new UciEngine(STOCKFISH, { Threads: 1, Hash: 16, ...limit });
  throw new Error(`unknown player ${who}`);
}

// A piece other than a pawn or the king that the opponent attacks and its
// own side does not defend.
function hasPieceEnPrise(chess, color) {
  const enemy = color === 'w' ? 'b' : 'w';
  for (const row of chess.board())
    for (const sq of row)
      if (
        sq &&
        sq.color === color &&
        'nbrq'.includes(sq.type) &&
        chess.isAttacked(sq.square, enemy) &&
        !chess.isAttacked(sq.square, color)
      )
        return true;
  return false;
}

// The mistakes a beginner makes, counted for white and black: moves, mates
// in one it had, those it missed, moves after which one of its pieces stood
// en prise although none did before.
function newMistakes() {
  return { moves: 0, mateChances: 0, matesMissed: 0, piecesLeft: 0 };
}

function countMistakes(m, chess, move) {
  const side = chess.turn();
  const legal = chess.moves({ verbose: true });
  const mates = legal.filter((x) => x.san.endsWith('#')).map(uciOf);
  const before = hasPieceEnPrise(chess, side);
  m.moves++;
  if (mates.length) {
    m.mateChances++;
    if (!mates.includes(move)) m.matesMissed++;
  }
  return () => {
    if (!before && hasPieceEnPrise(chess, side)) m.piecesLeft++;
  };
}

// One game; white and black are players. Returns { result: 1 | 0.5 | 0 for
// white, why, plies }.
async function playGame(white, black, opening, tc, maxPlies) {
  const mistakes = { w: newMistakes(), b: newMistakes() };
  const play = typeof opening === 'string' ? playMoves : playMoves960;
  const r = await play(white, black, opening, tc, maxPlies, mistakes);
  return { ...r, mistakes };
}

// A game with UCI_Chess960 on, from { fen, moves }, by the page's rules
// (castling as the king taking its own rook). No mistakes are counted: the
// greedy player and the counts need chess.js, which knows no Chess960.
async function playMoves960(white, black, { fen: start, moves: opening }, tc, maxPlies) {
  const fens = [start];
  const moves = [];
  const result = (r, why) => ({ result: r, why, plies: moves.length, start, moves });
  for (const m of opening) {
    fens.push(uciMove(fens.at(-1), m, { chess960: true }).after);
    moves.push(m);
  }
  const clock = { w: tc.base, b: tc.base, inc: tc.inc };
  await Promise.all([white.newGame(), black.newGame()]);
  for (;;) {
    const end = gameEnd(fens);
    if (end) return result(end.result === '1-0' ? 1 : end.result === '0-1' ? 0 : 0.5, end.kind);
    if (moves.length >= maxPlies) return result(0.5, 'move cap');
    const side = fens.at(-1).split(' ')[1];
    const player = side === 'w' ? white : black;
    const t0 = performance.now();
    const move = await player.move(moves, clock, null, start);
    const spent = Math.round(performance.now() - t0);
    if (spent > clock[side]) return result(side === 'w' ? 0 : 1, `time (${player.name})`);
    clock[side] += tc.inc - spent;
    const played = uciMove(fens.at(-1), move, { chess960: true });
    if (!played) return result(side === 'w' ? 0 : 1, `illegal ${move}`);
    fens.push(played.after);
    moves.push(move);
  }
}

async function playMoves(white, black, opening, tc, maxPlies, mistakes) {
  const chess = new Chess();
  const moves = [];
  for (const m of opening.split(' ').filter(Boolean)) {
    chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    moves.push(m);
  }
  const clock = { w: tc.base, b: tc.base, inc: tc.inc };
  await Promise.all([white.newGame(), black.newGame()]);
  for (;;) {
    if (chess.isCheckmate())
      return { result: chess.turn() === 'w' ? 0 : 1, why: 'mate', plies: moves.length, start: START_FEN, moves };
    if (chess.isDraw() || chess.isStalemate() || chess.isThreefoldRepetition())
      return { result: 0.5, why: 'draw rule', plies: moves.length, start: START_FEN, moves };
    if (moves.length >= maxPlies) return { result: 0.5, why: 'move cap', plies: moves.length, start: START_FEN, moves };
    const side = chess.turn();
    const player = side === 'w' ? white : black;
    const t0 = performance.now();
    const move = await player.move(moves, clock, chess);
    const spent = Math.round(performance.now() - t0);
    if (spent > clock[side]) {
      if (process.env.CALIBRATE_DEBUG)
        console.error(`time: ${player.name} spent ${spent} of ${clock[side]}: ${moves.join(' ')}`);
      return {
        result: side === 'w' ? 0 : 1,
        why: `time (${player.name})`,
        plies: moves.length,
        start: START_FEN,
        moves,
      };
    }
    clock[side] += tc.inc - spent;
    const after = countMistakes(mistakes[side], chess, move);
    let ok = null;
    try {
      ok = chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
    } catch {
      ok = null;
    }
    if (!ok)
      return { result: side === 'w' ? 0 : 1, why: `illegal ${move}`, plies: moves.length, start: START_FEN, moves };
    after();
    moves.push(move);
  }
}

// The starts of a run: the opening lines, or with --chess960 a start
// { fen, moves } per pair of games; with --openings none, the initial
// position alone. Random Chess960 starts come from seed
// and skip the standard array (number 518).
function startsOf(chess960, seed, count, noOpenings) {
  if (noOpenings) return chess960 ? [{ fen: START_FEN, moves: [] }] : [''];
  if (!chess960) return OPENINGS;
  if (chess960 === 'openings') return OPENINGS.map((line) => ({ fen: START_FEN, moves: line.split(' ') }));
  const rng = makeRng(seed);
  const starts = [];
  while (starts.length < count) {
    const n = Math.floor(rng() * 960);
    if (n !== 518) starts.push({ fen: chess960Fen(n), moves: [], number: n });
  }
  return starts;
}

// Elo from a score fraction, with the 95 % interval from the games' spread.
function eloOf(points, games, scores) {
  const s = points / games;
  const mean = s;
  const variance = scores.reduce((a, x) => a + (x - mean) ** 2, 0) / Math.max(1, games - 1);
  const err = 1.96 * Math.sqrt(variance / games);
  const elo = (x) => -400 * Math.log10(1 / Math.min(Math.max(x, 1e-3), 1 - 1e-3) - 1);
  return { score: s, elo: elo(s), lo: elo(s - err), hi: elo(s + err) };
}

// Plays games between a and b (a's view of the result), jobs at a time. Each
// job is a thread of its own with its own pair of processes, so that one
// game's bookkeeping never delays the clock of another.
async function match(a, b, { games, first, tc, jobs, maxPlies, log, chess960, seed, record, noOpenings }) {
  const tally = { w: 0, d: 0, l: 0, scores: [], why: {}, mistakes: newMistakes() };
  const threads = Math.min(jobs, games);
  const runs = Array.from({ length: threads }, (_, id) => {
    const indices = [];
    for (let i = id; i < games; i += threads) indices.push(first + i);
    const worker = new Worker(fileURLToPath(import.meta.url), {
      workerData: {
        a,
        b,
        tc,
        maxPlies,
        id,
        indices,
        chess960,
        seed,
        noOpenings,
        starts: Math.ceil((first + games) / 2),
      },
    });
    return new Promise((resolve, reject) => {
      worker.on('message', (r) => {
        tally.scores.push(r.forA);
        if (r.forA === 1) tally.w++;
        else if (r.forA === 0) tally.l++;
        else tally.d++;
        tally.why[r.why] = (tally.why[r.why] ?? 0) + 1;
        for (const k of Object.keys(tally.mistakes)) tally.mistakes[k] += r.mistakesOfA[k];
        if (record) appendFileSync(record, JSON.stringify({ a, b, ...r }) + '\n');
        if (log)
          process.stderr.write(
            `  ${a} vs ${b}: game ${tally.scores.length}/${games} ${r.forA} (${r.why}, ` +
              `${r.plies} plies) +${tally.w} =${tally.d} -${tally.l}\n`,
          );
      });
      worker.on('error', reject);
      worker.on('exit', resolve);
    });
  });
  await Promise.all(runs);
  const n = tally.scores.length;
  const points = tally.w + tally.d / 2;
  return { a, b, games: n, ...tally, points, ...eloOf(points, n, tally.scores) };
}

// One job: game i plays opening i / 2 with a as white when i is even.
async function runJob({ a, b, tc, maxPlies, id, indices, chess960, seed, noOpenings, starts: count }) {
  const pa = makePlayer(a, 1000 + id, chess960);
  const pb = makePlayer(b, 2000 + id, chess960);
  const starts = startsOf(chess960, seed, count, noOpenings);
  await Promise.all([pa.start(), pb.start()]);
  for (const i of indices) {
    const opening = starts[Math.floor(i / 2) % starts.length];
    const aWhite = i % 2 === 0;
    const [white, black] = aWhite ? [pa, pb] : [pb, pa];
    const r = await playGame(white, black, opening, tc, maxPlies);
    const mistakesOfA = r.mistakes[aWhite ? 'w' : 'b'];
    parentPort.postMessage({
      forA: aWhite ? r.result : 1 - r.result,
      why: r.why,
      plies: r.plies,
      mistakesOfA,
      game: i,
      aWhite,
      start: r.start,
      moves: r.moves,
    });
  }
  pa.quit();
  pb.quit();
}

function formatRow(r) {
  const sign = (x) => (x >= 0 ? '+' : '') + Math.round(x);
  const err = Math.round((r.hi - r.lo) / 2);
  return (
    `| ${r.a} | ${r.b} | ${r.games} | +${r.w} =${r.d} -${r.l} | ${(100 * r.score).toFixed(1)} % | ` +
    `${sign(r.elo)} ± ${err} |`
  );
}

function parseArgs(argv) {
  const args = { _: [] };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i].startsWith('--')) args[argv[i].slice(2)] = argv[++i];
    else args._.push(argv[i]);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const [base, inc] = (args.tc ?? '10+0.1').split('+').map(Number);
  const opts = {
    games: Number(args.games ?? 100),
    first: Number(args.first ?? 0), // the first game's number: a later run adds games to an earlier one
    tc: { base: Math.round(base * 1000), inc: Math.round((inc ?? 0) * 1000) },
    jobs: Number(args.jobs ?? 6),
    maxPlies: Number(args['max-plies'] ?? 400),
    log: args.quiet === undefined,
    chess960: args.chess960, // random | openings
    seed: Number(args.seed ?? 960),
    record: args.record,
    noOpenings: args.openings === 'none',
  };
  if (opts.chess960 && !['random', 'openings'].includes(opts.chess960))
    throw new Error('calibrate-elo: --chess960 random | openings');
  const rows = [];
  const report = (r) => {
    rows.push(r);
    console.log(formatRow(r), JSON.stringify(r.why), JSON.stringify(r.mistakes));
  };
  const variant = opts.chess960 ? `, UCI_Chess960 on, ${opts.chess960} starts (seed ${opts.seed})` : '';
  const from = opts.noOpenings ? ', from the initial position' : '';
  console.log(`clock ${args.tc ?? '10+0.1'}, ${opts.games} games a pairing, ${opts.jobs} at a time${variant}${from}`);
  console.log('| Ostrel | opponent | games | +win =draw -loss | score | Elo difference ± 95 % |');
  console.log('|---|---|---|---|---|---|');
  if (args._[0] === 'match') {
    report(await match(args._[1], args._[2], opts));
  } else if (args._[0] === 'table') {
    const levels = (args.levels ?? '1400,1700,2075').split(',').filter(Boolean);
    for (const x of levels) report(await match(`ostrel:${x}`, `stockfish:${x}`, opts));
    const ladder = (args.ladder ?? '').split(',').filter(Boolean);
    for (let i = 0; i + 1 < ladder.length; i++)
      report(await match(`skill:${ladder[i]}`, `skill:${ladder[i + 1]}`, opts));
  } else {
    console.error('usage: calibrate-elo.mjs match A B | table [--games N] [--tc B+I] [--jobs J]');
    process.exit(2);
  }
}

if (isMainThread) main();
else runJob(workerData);
