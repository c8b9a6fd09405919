// ostrel-annotate over a small collection (npm/test/data/annotate-games.pgn:
// master games, a club game with comments, clocks, a NAG and a side line, a
// Chess960 game and a broken one, then the review's six master games) with
// the native engine at the quick budget:
//   - the page's own marks, evaluations and better moves (annotatedPgn);
//   - the file's comments, clocks, NAGs and side lines kept, Chess960 read;
//   - the broken game written as it was, reported, and the exit status 1;
//   - the same bytes with 1 or 4 jobs, from 4 shards merged (with GNU
//     parallel when it is installed) and after a kill and --resume;
//   - hostile text (the PGN reader's fuzz cases, random bytes, a 5 MB
//     comment) never crashes it;
//   - the memory: peak RSS for 1,000 and 10,000 generated games (at a
//     budget of a few nodes, so that it measures the reading and writing).
// Usage: node npm/test/annotate.mjs <native engine>
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, finish } from '../../web/test/checks.mjs';
import { hostileTexts, MB } from '../../web/test/unit/pgn-hostile.mjs';
import { annotatedPgn, startReview } from '../../web/src/review/index.js';
import { readGame } from '../annotate/game.mjs';
import { GameSplitter } from '../annotate/split.mjs';
import { splitGames } from '../../web/src/chess/pgn-parse.js';
import { nativeEngine } from '../annotate/engines.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const command = join(here, '..', 'ostrel-annotate.mjs');
const [nativeArg] = process.argv.slice(2);
if (!nativeArg) {
  console.error('usage: node npm/test/annotate.mjs <native engine>');
  process.exit(2);
}
const native = resolve(nativeArg);
const dir = mkdtempSync(join(tmpdir(), 'ostrel-annotate-'));
const file = (name) => join(dir, name);
const fixture = readFileSync(join(here, 'data', 'annotate-games.pgn'), 'utf8');
const masters = readFileSync(join(here, '..', '..', 'web', 'test', 'data', 'review-games.pgn'), 'utf8');
writeFileSync(file('games.pgn'), `${fixture}\n${masters}`);
const GAMES = 11;

// A guard against a run that hangs, not a measure of speed: a single run of
// the collection took more than two minutes on a busy machine.
const HANG_MS = 600000;
const annotate = (args, input) =>
  spawnSync(process.execPath, [command, '--engine', native, '--depth', 'quick', ...args], {
    encoding: 'utf8',
    input,
    maxBuffer: 64 * MB,
    timeout: HANG_MS,
  });
const recordsOf = (text) => text.split(/\n\n(?=\[Event )/);

// --- The file cut into games as it streams in ---------------------------------------------
// Chunks of any size give the games the page's reader finds in the whole
// text, the white space between them aside.
const cutInto = (text, size) => {
  const cut = new GameSplitter();
  const spans = [];
  for (let i = 0; i < text.length; i += size) spans.push(...cut.push(text.slice(i, i + size)));
  spans.push(...cut.end());
  return spans;
};
const collection = readFileSync(file('games.pgn'), 'utf8');
const wholeCut = cutInto(collection, collection.length);
check(
  wholeCut.filter((t) => t.trim()).length === splitGames(collection).length && wholeCut.join('') === collection,
  `the stream is cut into the ${splitGames(collection).length} games the page's reader finds, nothing lost`,
);
for (const size of [1, 7, 300, 4096])
  check(
    cutInto(collection, size).join('\u0000') === wholeCut.join('\u0000'),
    `read ${size} characters at a time: the same cut`,
  );

// --- One run, as the reference ---------------------------------------------------
const single = annotate(['--jobs', '1', file('games.pgn')]);
const out = single.stdout;
const records = recordsOf(out);
check(records.length === GAMES, `${GAMES} games in, ${records.length} out`);
check(single.status === 1, `the exit status says a game could not be read (${single.status})`);
check(
  /game 4 \(line 43\) could not be read: line 9, column 17: "Ke9"/.test(single.stderr),
  `the broken game is reported with where and why: ${single.stderr.split('\n')[0]}`,
);
const brokenIn = /\[Event "A broken game"\][^]*?3\. Bb5 \*/.exec(fixture)[0];
const brokenOut = records[3];
check(
  brokenOut.replace(/\{ Ostrel could not read this game: [^}]*\}\n/, '') === brokenIn,
  'the broken game is written as it was, with the reason in a comment',
);
const club = records[1];
check(
  [
    'A quick game, annotated by hand.',
    '[%clk 0:04:58]',
    'Nd4 $5',
    'The Blackburne trap.',
    '(4. Nxd4 exd4 5. O-O)',
  ].every((s) => club.replace(/\s+/g, ' ').includes(s)),
  'the club game keeps its comments, clocks, NAG and side line',
);
check(
  /\[Variant "Chess960"\]/.test(records[2]) && /O-O-O \{ \[%eval/.test(records[2].replace(/\s+/g, ' ')),
  'the Chess960 game is reviewed, its castling read as Chess960',
);

// The page's own review of the first game through annotatedPgn: the same
// moves, marks, evaluations, words and side lines.
const read = readGame(recordsOf(fixture)[0]);
const engine = await nativeEngine(native);
const { review } = await startReview(engine, read.game, { budget: 'quick' }).promise;
engine.close();
const movetext = (pgn) =>
  pgn
    .slice(pgn.indexOf('\n\n'))
    .replace(/^\s*\{ Ostrel review[^}]*\}/, '')
    .trim()
    .split(/\s+/);
const page = movetext(annotatedPgn(read.game, review, read.headers));
const mine = movetext(records[0]);
check(
  page.join(' ') === mine.join(' '),
  `the first game's moves, marks and lines are the page's own (${mine.filter((w) => /^\$/.test(w)).length} marks)`,
);

// --- The same bytes, however the work is split ---------------------------------------
const four = annotate(['--jobs', '4', file('games.pgn')]);
check(four.stdout === out, 'the same output with --jobs 4 as with --jobs 1');

const hasParallel = spawnSync('parallel', ['--version'], { encoding: 'utf8' }).status === 0;
if (hasParallel) {
  const p = spawnSync(
    'parallel',
    ['--will-cite', process.execPath, command, '--engine', native, '--depth', 'quick', '--jobs', '1'].concat([
      '--shard',
      '{}/4',
      '-o',
      `${file('part')}{}.pgn`,
      file('games.pgn'),
      ':::',
      '1',
      '2',
      '3',
      '4',
    ]),
    { encoding: 'utf8', timeout: HANG_MS },
  );
  check(p.status === 1, `GNU parallel ran the four shards (status ${p.status}: the broken game's)`);
} else {
  for (const k of [1, 2, 3, 4])
    annotate(['--jobs', '1', '--shard', `${k}/4`, '-o', file(`part${k}.pgn`), file('games.pgn')]);
  console.log('      (no GNU parallel here: the shards ran one after another)');
}
const parts = [1, 2, 3, 4].map((k) => file(`part${k}.pgn`));
const merged = annotate(['--merge', ...parts]);
check(merged.status === 0 && merged.stdout === out, 'four shards merged give the single run byte for byte');
const wrongOrder = annotate(['--merge', parts[3], parts[0], parts[1], parts[2]]);
check(wrongOrder.status === 2, `shards out of order are refused: ${wrongOrder.stderr.trim().split('\n')[0]}`);

// --- Killed at a random point, then resumed --------------------------------------------
const stopAfter = 1 + Math.floor(Math.random() * (GAMES - 2));
await killAfter(stopAfter);
const written = readFileSync(file('killed.pgn'), 'utf8');
const kept = recordsOf(written).length;
// A write cut short as the disk filled up: half of the next game.
if (kept < GAMES) writeFileSync(file('killed.pgn'), `${written}${records[kept].slice(0, records[kept].length >> 1)}`);
const resumed = annotate(['--jobs', '2', '-o', file('killed.pgn'), '--resume', file('games.pgn')]);
check(
  readFileSync(file('killed.pgn'), 'utf8') === out,
  `killed after ${kept} games (half a game more on the end), --resume gives the single run byte for byte`,
);
check(
  new RegExp(`^ostrel-annotate: ${kept} games already in`).test(resumed.stderr),
  'resume says where it goes on from',
);

function killAfter(games) {
  return new Promise((done) => {
    const child = spawn(
      process.execPath,
      [command, '--engine', native, '--depth', 'quick', '--jobs', '2', '-o', file('killed.pgn'), file('games.pgn')],
      { stdio: 'ignore', detached: true },
    );
    const timer = setInterval(() => {
      let text = '';
      try {
        text = readFileSync(file('killed.pgn'), 'utf8');
      } catch {
        return;
      }
      if (recordsOf(text).length > games) {
        clearInterval(timer);
        process.kill(-child.pid, 'SIGKILL');
      }
    }, 20);
    child.on('exit', () => {
      clearInterval(timer);
      done();
    });
  });
}

// --- Hostile text ----------------------------------------------------------------------
let seed = 1;
const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) & 255;
const hostile = [
  ...hostileTexts(64 * 1024),
  ['random bytes', Buffer.from(Array.from({ length: 256 * 1024 }, random)).toString('latin1')],
  ['a 5 MB comment', `[Event "long"]\n\n1. e4 {${'a '.repeat(2.5 * MB)}} e5 *\n`],
];
for (const [name, text] of hostile) {
  const r = annotate(['--jobs', '2', '--depth', '1000'], text);
  check(
    (r.status === 0 || r.status === 1) && r.stdout.length > 0 && !/\n\s+at /.test(r.stderr),
    `${name}: no crash (status ${r.status}, ${r.stdout.length} characters out)`,
  );
}

// --- Memory ----------------------------------------------------------------------------
const GAME = (i) =>
  `[Event "Generated ${i}"]\n[White "W"]\n[Black "B"]\n[Result "0-1"]\n\n{ ${'A note on this game. '.repeat(20)}}\n` +
  `1. f3 { [%clk 0:03:00] } 1... e5 { [%clk 0:03:00] } 2. g4 { [%clk 0:02:58] } 2... Qh4# 0-1\n\n`;
const peaks = [];
for (const n of [1000, 10000]) {
  const name = file(`gen${n}.pgn`);
  writeFileSync(name, Array.from({ length: n }, (_, i) => GAME(i)).join(''));
  const { peak, status } = await peakRss(['--jobs', '4', '--depth', '1', '-o', file(`gen${n}.out`), name]);
  const count = recordsOf(readFileSync(file(`gen${n}.out`), 'utf8')).length;
  check(
    status === 0 && count === n,
    `${n} generated games (${(statSync(name).size / MB).toFixed(1)} MB) annotated: ${count} (status ${status})`,
  );
  peaks.push(peak);
  console.log(`      peak RSS for ${n} games: ${(peak / 1024).toFixed(0)} MB`);
}
// Holding every game would cost far more than the 9,000 more games' text.
check(peaks[1] < peaks[0] * 1.2 + 8 * 1024, 'the memory stays flat from 1,000 to 10,000 games');

// The command's peak resident memory (VmHWM), read until it exits.
function peakRss(args) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [command, '--engine', native, ...args], { stdio: 'ignore' });
    let peak = 0;
    const read = () => {
      try {
        const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${child.pid}/status`, 'utf8'));
        if (m) peak = Math.max(peak, Number(m[1]));
      } catch {
        // gone
      }
    };
    const timer = setInterval(read, 25);
    child.on('exit', (status) => {
      clearInterval(timer);
      done({ peak, status });
    });
  });
}

rmSync(dir, { recursive: true, force: true });
finish('annotate');
