// A match with a clock and an increment, played through node-uci, a UCI
// client from the npm registry that is none of ours: the driver keeps both
// clocks, sends each engine "go wtime .. btime .. winc .. binc ..", charges
// each side the time from its "go" to its "bestmove", and adds the
// increment after every move. (xboard's own matches go through polyglot,
// which sends no winc/binc, so only a client like this one shows an engine's
// increment handling to a front end.)
//
// Every engine runs behind a small shell that writes what it receives to a
// log before the engine reads it. The checks, over all games:
//   - each "go" the engine received holds the times and increments the
//     driver's record has for that move, to the millisecond;
//   - every move is legal (chess.js), and every game ends by the rules or
//     at the ply limit;
//   - no side ever runs out of time.
// Prints a line a game, progress while games run, "ok ..." or "FAIL ..." per
// check and "uci-match: N passed, M failed".
//
// Usage: node tools/uci-match.mjs --modules DIR --engine PATH [--engine PATH]
//          [--games 6] [--base 5000] [--inc 100] [--jobs 3] [--max-plies 200] [--logs DIR]
// DIR holds node_modules/node-uci (the stage installs it there); chess.js
// comes from web/node_modules. With one --engine it plays itself.
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { check, summary, tally } from '../web/test/checks.mjs';
import { importFromWeb } from '../web/test/web-modules.mjs';

const opts = { games: 6, base: 5000, inc: 100, jobs: 3, maxPlies: 200, engines: [], modules: null, logs: null };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  const next = () => argv[++i];
  if (a === '--engine') opts.engines.push(resolve(next()));
  else if (a === '--modules') opts.modules = resolve(next());
  else if (a === '--logs') opts.logs = resolve(next());
  else if (a === '--max-plies') opts.maxPlies = Number(next());
  else if (['--games', '--base', '--inc', '--jobs'].includes(a)) opts[a.slice(2)] = Number(next());
  else throw new Error(`uci-match: unknown argument ${a}`);
}
if (opts.engines.length === 0 || !opts.modules) throw new Error('uci-match: needs --modules DIR and --engine PATH');
if (opts.engines.length === 1) opts.engines.push(opts.engines[0]);

const { Engine } = createRequire(join(opts.modules, 'package.json'))('node-uci');
const { Chess } = await importFromWeb('chess.js');
const logs = opts.logs ?? mkdtempSync(join(tmpdir(), 'ostrel-uci-match-'));
mkdirSync(logs, { recursive: true });

// Openings played from both sides, so that a deterministic engine against
// itself still plays different games.
const OPENINGS = [
  ['e2e4', 'c7c5'],
  ['d2d4', 'd7d5', 'c2c4'],
  ['e2e4', 'e7e5', 'g1f3', 'b8c6'],
  ['c2c4', 'g8f6', 'b1c3'],
];

// The engine behind a shell that copies its input to a log. The paths are
// quoted for the shell, blanks and all.
function recorded(engine, log) {
  const quote = (s) => `'${s.replace(/'/g, "'\\''")}'`;
  const script = join(logs, `${log}.sh`);
  writeFileSync(script, `#!/bin/sh\ntee ${quote(join(logs, `${log}.in`))} | exec ${quote(engine)}\n`);
  chmodSync(script, 0o755);
  return { script, input: join(logs, `${log}.in`) };
}

const running = new Map();  // game number -> a line saying how far it is
const ms = (x) => Math.round(x);

// One game: White and Black are node-uci engines; returns its record.
async function playGame(number, whitePath, blackPath, opening) {
  const sides = { w: recorded(whitePath, `game${number}-white`), b: recorded(blackPath, `game${number}-black`) };
  const engines = { w: new Engine(sides.w.script), b: new Engine(sides.b.script) };
  const record = { number, opening, moves: [...opening], gos: { w: [], b: [] }, lowest: { w: opts.base, b: opts.base },
    illegal: null, flagged: null, end: null, moveTimes: { w: [], b: [] } };
  const clock = { w: opts.base, b: opts.base };
  try {
    for (const side of ['w', 'b']) {
      await engines[side].init();
      await engines[side].ucinewgame();
      await engines[side].isready();
    }
    const chess = new Chess();
    for (const m of opening) chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    while (!chess.isGameOver() && record.moves.length < opts.maxPlies) {
      const side = chess.turn();
      const engine = engines[side];
      await engine.position('startpos', record.moves);
      const limits = { wtime: ms(clock.w), btime: ms(clock.b), winc: opts.inc, binc: opts.inc };
      record.gos[side].push(`go wtime ${limits.wtime} btime ${limits.btime} winc ${limits.winc} binc ${limits.binc}`);
      const t = performance.now();
      const { bestmove } = await engine.go(limits);
      const took = performance.now() - t;
      record.moveTimes[side].push(took);
      clock[side] -= took;
      record.lowest[side] = Math.min(record.lowest[side], clock[side]);
      if (clock[side] <= 0) {
        record.flagged = { side, ply: record.moves.length, over: -clock[side] };
        break;
      }
      clock[side] += opts.inc;
      let move = null;
      try {
        move = chess.move({ from: bestmove.slice(0, 2), to: bestmove.slice(2, 4), promotion: bestmove[4] });
      } catch {
        move = null;
      }
      if (!move) {
        record.illegal = { side, move: bestmove, fen: chess.fen() };
        break;
      }
      record.moves.push(bestmove);
      running.set(number, `game ${number}: ${record.moves.length} plies, clocks ${ms(clock.w)}/${ms(clock.b)} ms`);
    }
    record.end = chess.isCheckmate() ? `${chess.turn() === 'w' ? 'Black' : 'White'} mates`
      : chess.isStalemate() ? 'stalemate' : chess.isThreefoldRepetition() ? 'threefold repetition'
        : chess.isInsufficientMaterial() ? 'insufficient material' : chess.isDraw() ? 'fifty moves'
          : record.moves.length >= opts.maxPlies ? `stopped at ${opts.maxPlies} plies` : 'not finished';
  } catch (e) {
    record.error = e.message;
  } finally {
    // node-uci's quit waits for the process to close: the recording shell
    // closes once its input ends, so the input is ended after "quit".
    for (const engine of Object.values(engines)) {
      if (!engine.proc) continue;
      const closed = new Promise((r) => engine.proc.once('close', r));
      engine.write('quit');
      engine.proc.stdin.end();
      await Promise.race([closed, new Promise((r) => setTimeout(r, 5000))]);
      engine.proc?.kill('SIGKILL');
    }
    running.delete(number);
  }
  record.received = { w: readFileSync(sides.w.input, 'utf8'), b: readFileSync(sides.b.input, 'utf8') };
  return record;
}

const started = performance.now();
const progress = setInterval(() => {
  console.log(`      ${((performance.now() - started) / 1000).toFixed(0)} s: ${[...running.values()].join('; ') || 'starting'}`);
}, 15000);
const schedule = Array.from({ length: opts.games }, (_, i) => ({
  number: i + 1, opening: OPENINGS[Math.floor(i / 2) % OPENINGS.length], swap: i % 2 === 1,
}));
const records = [];
async function worker() {
  for (let job = schedule.shift(); job; job = schedule.shift()) {
    const [white, black] = job.swap ? [opts.engines[1], opts.engines[0]] : opts.engines;
    const r = await playGame(job.number, white, black, job.opening);
    records.push(r);
    const low = (s) => `${ms(r.lowest[s])} ms`;
    console.log(`      game ${r.number} (${job.opening.join(' ')}): ${r.moves.length} plies, ${r.error ?? r.end}` +
      `${r.flagged ? `, ${r.flagged.side} lost on time` : ''}; lowest clocks ${low('w')} / ${low('b')}`);
  }
}
await Promise.all(Array.from({ length: Math.max(1, opts.jobs) }, worker));
clearInterval(progress);
records.sort((a, b) => a.number - b.number);

// What each engine was told, from its own input: the go lines in order.
const told = records.map((r) => ['w', 'b'].every((s) => {
  const got = r.received[s].split('\n').map((l) => l.trim()).filter((l) => l.startsWith('go'));
  return JSON.stringify(got) === JSON.stringify(r.gos[s]);
}));
const gos = records.reduce((n, r) => n + r.gos.w.length + r.gos.b.length, 0);
const sample = records[0]?.gos.b.at(-1) ?? '';
check(records.length === opts.games && told.every(Boolean) && gos > 0,
  `each engine received the driver's ${gos} go lines with the clock to the ms and winc/binc ${opts.inc} (e.g. "${sample}")` +
  (told.every(Boolean) ? '' : `; differ in games ${records.filter((r, i) => !told[i]).map((r) => r.number).join(', ')}`));
const broken = records.filter((r) => r.error || r.illegal);
check(broken.length === 0, `every move legal and every game played out (${records.map((r) => r.moves.length).join(', ')} plies)` +
  broken.map((r) => `; game ${r.number}: ${r.error ?? `${r.illegal.side} played ${r.illegal.move} in ${r.illegal.fen}`}`).join(''));
const ended = records.filter((r) => r.end && r.end !== 'not finished');
check(ended.length === records.length, `every game ends by the rules or at ${opts.maxPlies} plies: ${records.map((r) => r.end).join(', ')}`);
const flags = records.filter((r) => r.flagged);
const lowest = Math.min(...records.flatMap((r) => [r.lowest.w, r.lowest.b]));
check(flags.length === 0, `no game lost on time at ${opts.base / 1000} s + ${opts.inc / 1000} s (lowest clock ${ms(lowest)} ms)` +
  flags.map((r) => `; game ${r.number}: ${r.flagged.side} over by ${ms(r.flagged.over)} ms at ply ${r.flagged.ply}`).join(''));
// The time a move in the second half of the longest game, against the
// increment: shown, not judged (it depends on the machine).
const longest = records.reduce((a, b) => (b.moves.length > a.moves.length ? b : a), records[0]);
if (longest) {
  const late = [...longest.moveTimes.w.slice(-20), ...longest.moveTimes.b.slice(-20)];
  console.log(`      game ${longest.number}: its last ${late.length} moves took ${ms(late.reduce((a, b) => a + b, 0) / late.length)} ms` +
    ` on average, the increment being ${opts.inc} ms; logs in ${logs}`);
}
console.log(`      the match took ${((performance.now() - started) / 1000).toFixed(1)} s`);
summary('uci-match');
process.exit(tally.failed === 0 ? 0 : 1);
