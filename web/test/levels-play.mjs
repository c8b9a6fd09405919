// The page's levels in real games, under node: the WebAssembly engine
// through the page's scheduler, the page's game model and clock, and the
// level's options and go limits as the page sends them; the opponent is the
// piece-grabbing player (grabber.mjs).
//
// node web/test/levels-play.mjs <loader.js> [--games N] [--jobs J]
//   1. the lowest level against the grabber, N games (10), colours
//      alternating, to the end by the rules: the grabber must win most;
//   2. a game at each level against itself at 10 s + 0.1 s, cut at 120
//      half-moves: the page's own clock says whether it lost on time.
// Prints a line per game, "ok ..." or "FAIL ..." per check and
// "levels-play: N passed, M failed".
import { spawn } from 'node:child_process';
import { check, summary, tally } from './checks.mjs';
import { grabber } from './grabber.mjs';
import {
  checkFlag,
  engineColor,
  isLive,
  newGame,
  playGameMove,
  readTimeControl,
  tipNode,
  toMove,
} from '../src/chess/game.js';
import { FULL_STRENGTH, LEVELS, levelSearch } from '../src/play/level-picker.js';
import { uciMove } from '../src/chess/rules.js';
import { createScheduler, positionCommand, PRIORITY } from '../src/engine/scheduler.js';
import { now } from '../src/chess/time.js';

const args = process.argv.slice(2);
const loader = args[0];
const opt = (name, fallback) => (args.includes(`--${name}`) ? Number(args[args.indexOf(`--${name}`) + 1]) : fallback);
const GAMES = opt('games', 10);
const JOBS = Math.min(4, opt('jobs', 4));
const FAST = readTimeControl('clock 10000 100');

// The engine in a process of its own, behind the page's scheduler; every
// line the page sends is kept.
async function openEngine() {
  const child = spawn(process.execPath, ['--no-experimental-fetch', loader], { stdio: ['pipe', 'pipe', 'ignore'] });
  const sent = [];
  let sink = () => {};
  let partial = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => {
    partial += text;
    for (let nl; (nl = partial.indexOf('\n')) >= 0; partial = partial.slice(nl + 1))
      sink(partial.slice(0, nl).replace(/\r$/, ''));
  });
  const scheduler = createScheduler({
    send: (line) => {
      sent.push(line);
      child.stdin.write(`${line}\n`);
    },
    onLine: (fn) => (sink = fn),
  });
  const options = await scheduler.query(['uci'], (l) => l === 'uciok');
  return { scheduler, sent, options, close: () => child.stdin.end('quit\n') };
}

// One game of the level against the grabber (which answers at once), or
// against itself when self is set, on the page's clock. Returns { result,
// text, plies, engineLeft, flagged }; engineLeft is the least either engine
// side had left at the end.
async function playGame(engine, level, { grabberColor, seed, timeControl, maxPlies, self = false }) {
  const { scheduler } = engine;
  const grab = self ? null : grabber(seed);
  const game = { ...newGame({ userColor: grabberColor, timeControl, now: now() }), personality: 'balanced' };
  scheduler.post('ucinewgame', PRIORITY.move);
  let flagged = false;
  while (isLive(game) && game.tree.path(game.tip).length - 1 < maxPlies) {
    const fen = tipNode(game).fen;
    let uci;
    if (grab && toMove(game) === grabberColor) uci = grab(fen);
    else {
      const search = scheduler.search({
        priority: PRIORITY.move,
        position: positionCommand(game.tree.root.fen, game.tree.uciMoves(game.tip)),
        ...levelSearch(game, level, now()),
      });
      uci = await search.done;
    }
    const at = now();
    if (game.clock && checkFlag(game, at)) {
      flagged = true;
      break;
    }
    const move = uciMove(fen, uci ?? '');
    if (!move) return { result: '?', text: `not a legal move: ${uci}`, plies: game.tree.path(game.tip).length - 1 };
    playGameMove(game, move, at);
  }
  const left = (c) => Math.round(game.clock.remaining(c, now()));
  const engineLeft = self ? Math.min(left('w'), left('b')) : left(engineColor(game));
  const result = game.result?.result ?? '*';
  return {
    result,
    text: game.result?.text ?? 'cut short',
    plies: game.tree.path(game.tip).length - 1,
    engineLeft,
    flagged,
  };
}

// Runs the games JOBS at a time, an engine for each job. Each job plays
// the same games in the same order every time: the engine draws its
// choices from the number of games it has been told of, so a level's games
// on its node budget come out the same.
async function playAll(games) {
  const jobs = Math.min(JOBS, games.length);
  const results = [];
  const worker = async (job) => {
    const engine = await openEngine();
    for (const g of games.map((x, i) => ({ ...x, i })).filter((x) => x.i % jobs === job)) {
      const r = await playGame(engine, g.level, g);
      results[g.i] = { ...r, ...g };
      const who = g.self ? 'against itself' : `grabber ${g.grabberColor === 'w' ? 'White' : 'Black'}`;
      console.log(
        `  ${g.label}: ${who}, ${r.result} (${r.text}, ${r.plies} plies, the engine's clock ${(r.engineLeft / 1000).toFixed(1)} s)`,
      );
    }
    engine.close();
    return engine;
  };
  const engines = await Promise.all(Array.from({ length: jobs }, (_, job) => worker(job)));
  return { results, engines };
}

const started = performance.now();
// A word now and then while a long game goes on.
const heartbeat = setInterval(() => console.log(`  ... ${((performance.now() - started) / 1000).toFixed(0)} s`), 15000);
const grabberWon = (r) => r.result === (r.grabberColor === 'w' ? '1-0' : '0-1');
const levelWon = (r) => r.result === (r.grabberColor === 'w' ? '0-1' : '1-0');

// --- 1. The lowest level against the grabber ---------------------------------------
{
  const lowest = LEVELS[0];
  console.log(`== level ${lowest.level} (Skill Level ${lowest.skill}) against the piece-grabber, ${GAMES} games`);
  const { results, engines } = await playAll(
    Array.from({ length: GAMES }, (_, g) => ({
      label: `game ${g + 1}`,
      level: lowest,
      grabberColor: g % 2 ? 'b' : 'w',
      seed: 7919 * (g + 1),
      timeControl: FAST,
      maxPlies: 600,
    })),
  );
  const option = engines[0].options.find((l) => l.startsWith('option name Skill Level '));
  const [, min, max] = /min (-?\d+) max (-?\d+)/.exec(option ?? '') ?? [];
  check(
    LEVELS.every((l) => l === FULL_STRENGTH || (l.skill >= Number(min) && l.skill < Number(max))),
    `every level's Skill Level in the engine's range (${option ?? 'no Skill Level option'})`,
  );
  const won = results.filter(grabberWon).length;
  const lost = results.filter(levelWon).length;
  check(
    results.every((r) => r.result !== '?'),
    'every move of the level legal',
  );
  check(
    won > GAMES / 2 && lost <= GAMES / 10,
    `the grabber wins most: +${won} =${GAMES - won - lost} -${lost} from its side`,
  );
  const sent = engines.flatMap((e) => e.sent);
  const limited = sent.filter((l) => l === `setoption name Skill Level value ${lowest.skill}`).length;
  const lifted = sent.filter((l) => l === 'setoption name Skill Level value 20').length;
  check(
    limited > 0 && lifted === limited,
    `the limit went with each of the level's ${limited} moves and came off after each`,
  );
}

// --- 2. Every level within its clock ---------------------------------------------------
{
  console.log(
    `== a game at each level against itself at ${FAST.baseMs / 1000} s + ${FAST.incMs / 1000} s, the page's clock`,
  );
  const { results } = await playAll(
    LEVELS.map((level) => ({
      label: `level ${level.level}`,
      level,
      self: true,
      grabberColor: 'w',
      timeControl: FAST,
      maxPlies: 120,
    })),
  );
  for (const r of results) {
    check(
      !r.flagged && r.result !== '?' && r.engineLeft > 0,
      `level ${r.level.level}: moved within its clock (${r.plies} plies, ${(r.engineLeft / 1000).toFixed(1)} s left, ${r.text})`,
    );
  }
}

clearInterval(heartbeat);
console.log(`   levels-play: ${((performance.now() - started) / 1000).toFixed(0)} s`);
summary('levels-play');
process.exit(tally.failed === 0 ? 0 : 1);
