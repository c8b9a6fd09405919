#!/usr/bin/env node
// Where a measured player loses ground in the opening: reads the games that
// `calibrate-elo.mjs --record FILE` wrote and has Debian's stockfish (full
// strength, a fixed depth, one process a job) score every position of the
// first plies. Prints the median score in the recorded player's view at a
// few plies, and for that player's own moves the mean drop (stockfish's
// score before the move less its score after) by kind of move: pawn,
// knight, bishop, rook, queen, king, castling.
//
//   node tools/opening-drops.mjs FILE [--depth 12] [--plies 20] [--jobs 2] [--standard]
//
// --standard for games played with UCI_Chess960 off (castling as e1g1).
// A drop is the loss against stockfish's best at that depth, so even good
// moves show one of a few centipawns: compare kinds and runs, not values.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { uciMove } from '../web/src/chess/rules.js';

const STOCKFISH = process.env.STOCKFISH ?? '/usr/games/stockfish';
const MATE_SCORE = 3000;

function parseArgs(argv) {
  const args = { file: null, depth: 12, plies: 20, jobs: 2, standard: false };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--standard') args.standard = true;
    else if (argv[i].startsWith('--')) args[argv[i].slice(2)] = Number(argv[++i]);
    else args.file = argv[i];
  }
  if (!args.file) throw new Error('usage: opening-drops.mjs FILE [--depth D] [--plies P] [--jobs J] [--standard]');
  return args;
}

class Referee {
  constructor(chess960) {
    this.proc = spawn(STOCKFISH, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.buffer = '';
    this.waiter = null;
    this.proc.stdout.on('data', (d) => {
      this.buffer += d;
      let i;
      while ((i = this.buffer.indexOf('\n')) >= 0) {
        const line = this.buffer.slice(0, i);
        this.buffer = this.buffer.slice(i + 1);
        if (this.waiter) this.waiter(line);
      }
    });
    this.send(`uci\nsetoption name UCI_Chess960 value ${chess960}\nsetoption name Hash value 32\nisready`);
  }

  send(text) {
    this.proc.stdin.write(text + '\n');
  }

  // The side to move's score after a search to depth.
  score(fen, moves, depth) {
    return new Promise((resolve) => {
      let last = 0;
      this.waiter = (line) => {
        const m = line.match(/score (cp|mate) (-?\d+)/);
        if (m) last = m[1] === 'cp' ? Number(m[2]) : Math.sign(Number(m[2])) * MATE_SCORE;
        if (line.startsWith('bestmove')) {
          this.waiter = null;
          resolve(last);
        }
      };
      this.send(`position fen ${fen} moves ${moves.join(' ')}\ngo depth ${depth}`);
    });
  }
}

function kindOf(move) {
  if (move.castle) return 'castling';
  return { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' }[move.piece];
}

// The scores of the first plies in the recorded player's view, and its
// moves with their drops.
async function analyse(referee, game, { depth, plies }) {
  const n = Math.min(plies, game.moves.length);
  const scores = [];
  for (let i = 0; i <= n; i++) {
    const v = await referee.score(game.start, game.moves.slice(0, i), depth);
    const ownMove = (i % 2 === 0) === game.aWhite;
    scores.push(ownMove ? v : -v);
  }
  const drops = [];
  let fen = game.start;
  for (let i = 0; i < n; i++) {
    const move = uciMove(fen, game.moves[i], { chess960: true });
    if ((i % 2 === 0) === game.aWhite) drops.push({ kind: kindOf(move), drop: scores[i] - scores[i + 1] });
    fen = move.after;
  }
  return { scores, drops };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const games = readFileSync(args.file, 'utf8')
    .trim()
    .split('\n')
    .map((l) => JSON.parse(l));
  const results = [];
  let next = 0;
  const job = async () => {
    const referee = new Referee(!args.standard);
    while (next < games.length) results.push(await analyse(referee, games[next++], args));
    referee.send('quit');
  };
  await Promise.all(Array.from({ length: args.jobs }, job));

  const marks = [10, 20, 30, 40].filter((p) => p <= args.plies);
  const at = marks.map((p) => `ply ${p}: ${median(results.map((r) => r.scores[p] ?? r.scores.at(-1)))}`);
  console.log(`${results.length} games, stockfish depth ${args.depth}; median score (player's view) ${at.join(', ')}`);
  const kinds = {};
  for (const r of results)
    for (const d of r.drops) {
      const k = (kinds[d.kind] ??= { moves: 0, sum: 0, big: 0 });
      k.moves++;
      k.sum += d.drop;
      if (d.drop >= 50) k.big++;
    }
  console.log('| move | moves | mean drop (cp) | drops of 50 or more |');
  console.log('|---|---|---|---|');
  for (const [kind, k] of Object.entries(kinds).sort((a, b) => b[1].moves - a[1].moves))
    console.log(`| ${kind} | ${k.moves} | ${(k.sum / k.moves).toFixed(1)} | ${k.big} |`);
}

main();
