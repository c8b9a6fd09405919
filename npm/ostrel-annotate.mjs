#!/usr/bin/env node
// ostrel-annotate: the page's game review over a whole PGN file, on every
// core, written game by game in the file's order; see --help.
import { createReadStream, openSync, closeSync, ftruncateSync, writeSync } from 'node:fs';
import { availableParallelism, cpus } from 'node:os';
import { parseArgs } from 'node:util';
import { BUDGETS, keptAsIs, readGame, reviewGame } from './annotate/game.mjs';
import { games } from './annotate/split.mjs';
import { nativeEngine, wasmEngine } from './annotate/engines.mjs';

const HELP = `Usage: ostrel-annotate [options] [games.pgn]   (standard input without a file)
       ostrel-annotate --merge part1.pgn part2.pgn ...  (shards 1..N in order)

Reviews every game of a PGN file as Ostrel's page does and writes the annotated
games in the file's order: ?!, ? and ?? as NAGs ($6, $2, $4), the better move
as a side line, the evaluation after each move as [%eval 0.35], each side's
accuracy as WhiteAccuracy and BlackAccuracy tags and the counts in a comment.
Comments, clocks, NAGs and side lines already in the file are kept; a Chess960
game (its Variant tag) is reviewed as Chess960. A game that cannot be read is
written as it was, with a comment saying why, and reported at the end.

  --depth BUDGET       quick, normal or deep as on the page, or a number of
                       nodes a position (default normal; the same file gives
                       the same output):
                       ${Object.entries(BUDGETS)
                         .map(([k, v]) => `${k} ${v}`)
                         .join(', ')}
  --jobs N             games reviewed at once, one engine each (default: the
                       machine's processors); the output does not depend on it
  --engine PATH        a native Ostrel engine over pipes (faster); without it,
                       the package's WebAssembly engine in worker threads
  -o, --output FILE    write to FILE instead of standard output
  --resume             with --output: keep the games FILE holds, go on from
                       the first one it lacks
  --shard K/N          review only games K, K+N, K+2N ... (K from 1 to N)
  --merge              join the outputs of shards 1..N, given in that order,
                       back into the file's order
  -h, --help           this text

Exit status: 0 when every game was annotated, 1 when some could not be read or
annotated (listed on standard error, and kept as they were), 2 on a usage
error or when an engine failed (the games written are whole: --resume).
A progress line is shown on standard error when it is a terminal.`;

const usage = (why) => {
  process.stderr.write(`ostrel-annotate: ${why}\n(ostrel-annotate --help says how to use it)\n`);
  process.exit(2);
};

function options() {
  let parsed;
  try {
    parsed = parseArgs({
      allowPositionals: true,
      options: {
        depth: { type: 'string', default: 'normal' },
        jobs: { type: 'string' },
        engine: { type: 'string' },
        output: { type: 'string', short: 'o' },
        resume: { type: 'boolean', default: false },
        shard: { type: 'string' },
        merge: { type: 'boolean', default: false },
        help: { type: 'boolean', short: 'h', default: false },
      },
    });
  } catch (e) {
    usage(e.message);
  }
  const { values: v, positionals: files } = parsed;
  if (v.help) {
    process.stdout.write(`${HELP}\n`);
    process.exit(0);
  }
  if (/^[1-9]\d*$/.test(v.depth)) v.depth = Number(v.depth);
  else if (!BUDGETS[v.depth]) usage(`--depth is quick, normal, deep or a number of nodes, not ${v.depth}`);
  const processors = typeof availableParallelism === 'function' ? availableParallelism() : cpus().length;
  const jobs = v.jobs === undefined ? processors : Number(v.jobs);
  if (!Number.isInteger(jobs) || jobs < 1) usage(`--jobs takes a whole number from 1, not ${v.jobs}`);
  const shard = v.shard === undefined ? { k: 1, n: 1 } : parseShard(v.shard);
  if (v.resume && !v.output) usage('--resume needs the --output file to go on with');
  if (v.merge && files.length === 0) usage("--merge needs the shards' outputs");
  if (!v.merge && files.length > 1) usage('one PGN file at a time (or --merge)');
  return { ...v, jobs, shard, files };
}

function parseShard(text) {
  const m = /^(\d+)\/(\d+)$/.exec(text);
  if (!m || Number(m[1]) < 1 || Number(m[1]) > Number(m[2])) usage(`--shard is K/N with 1 <= K <= N, not ${text}`);
  return { k: Number(m[1]), n: Number(m[2]) };
}

// Where the games go: a file (kept whole game by game: each is one write)
// or standard output.
function sink(output, resume) {
  if (!output)
    return {
      write: (text) =>
        new Promise((resolve, reject) => {
          if (process.stdout.write(text)) resolve();
          else process.stdout.once('drain', resolve).once('error', reject);
        }),
      close: async () => {},
    };
  const fd = openSync(output, resume ? 'a+' : 'w');
  return {
    fd,
    write: async (text) => {
      writeSync(fd, text);
    },
    close: async () => closeSync(fd),
  };
}

const stream = (file) => {
  const s = file ? createReadStream(file, { highWaterMark: 1 << 16 }) : process.stdin;
  s.setEncoding('utf8');
  return s;
};

// The games a --resume finds whole in the output file. Every game is
// written with one write and ends with an empty line: a last game without
// it was cut off and is taken off.
async function resumePoint(output, fd) {
  let count = 0;
  let at = 0; // bytes read
  let lastStart = 0; // where the last game's text begins
  let tail = '';
  for await (const g of games(stream(output))) {
    if (g.text) {
      count++;
      lastStart = at + Buffer.byteLength(g.raw.slice(0, g.raw.length - g.raw.trimStart().length));
    }
    at += Buffer.byteLength(g.raw);
    tail = (tail + g.raw).slice(-2);
  }
  if (count > 0 && tail !== '\n\n') {
    ftruncateSync(fd, lastStart);
    count--;
  }
  return count;
}

// The games this run reviews: this shard's, after the ones already done.
async function* work(file, shard, skip) {
  let index = 0;
  let mine = 0;
  for await (const g of games(stream(file))) {
    if (!g.text) continue;
    const i = index++;
    if (i % shard.n !== shard.k - 1) continue;
    if (mine++ < skip) continue;
    yield { index: i, ...g };
  }
}

function progress(total) {
  const started = Date.now();
  let done = 0;
  let timer = null;
  const show = () => {
    const minutes = (Date.now() - started) / 60000;
    const rate = minutes > 0 ? done / minutes : 0;
    const known = total.count !== null;
    const left = known && rate > 0 ? `, ${formatMinutes((total.count - done) / rate)} left` : '';
    const of = known ? ` of ${total.count}` : '';
    process.stderr.write(`\r${done}${of} games, ${rate.toFixed(1)} a minute${left}\x1b[K`);
  };
  if (process.stderr.isTTY) timer = setInterval(show, 1000);
  return {
    step() {
      done++;
    },
    end() {
      if (!timer) return;
      clearInterval(timer);
      show();
      process.stderr.write('\n');
    },
  };
}

const formatMinutes = (m) =>
  m < 1 ? `${Math.round(m * 60)} s` : m < 120 ? `${m.toFixed(0)} min` : `${(m / 60).toFixed(1)} h`;

// How many games the file holds for this shard, counted beside the review
// when the input is a file (for the progress line only).
async function countGames(file, shard, skip, total) {
  if (!file) return;
  let n = 0;
  for await (const g of work(file, shard, skip)) if (g) n++;
  total.count = n;
}

async function annotateOne(engine, g, depth) {
  const read = readGame(g.text);
  if (read.kind === 'text') return { text: `${g.text}\n\n` };
  if (read.kind === 'broken')
    return {
      text: `${keptAsIs(g.text, `Ostrel could not read this game: ${read.why}`)}\n\n`,
      failed: `could not be read: ${read.why}`,
    };
  try {
    return { text: `${await reviewGame(engine, read, depth)}\n` };
  } catch (e) {
    if (e.engine) throw e;
    // A game the reader took but the review or the writer could not handle
    // (say a comment of millions of words) is kept as it was too.
    return {
      text: `${keptAsIs(g.text, `Ostrel could not annotate this game: ${e.message}`)}\n\n`,
      failed: `could not be annotated: ${e.message}`,
    };
  }
}

// Reviews with opts.jobs engines, writes in the file's order: a game done
// early waits for the ones before it; no more than a few games a job are
// read ahead, so the memory stays the same for any size of file.
async function annotateAll(opts, out, skip) {
  const source = work(opts.files[0], opts.shard, skip);
  const ahead = opts.jobs * 2;
  const results = new Map();
  const failures = [];
  let next = 0; // the next game to write, counted in this run
  let taken = 0;
  const waiting = [];
  const total = { count: null };
  countGames(opts.files[0], opts.shard, skip, total).catch(() => {});
  const shown = progress(total);

  async function flush() {
    while (results.has(next)) {
      const r = results.get(next);
      results.delete(next);
      await out.write(r.text);
      if (r.failed) failures.push(r);
      next++;
      shown.step();
    }
    waiting.splice(0).forEach((resolve) => resolve());
  }
  async function job(engine) {
    for (;;) {
      while (taken - next >= ahead) await new Promise((resolve) => waiting.push(resolve));
      const item = await source.next();
      if (item.done) return;
      const mine = taken++;
      const r = await annotateOne(engine, item.value, opts.depth);
      results.set(mine, { ...r, index: item.value.index, line: item.value.line });
      await flush();
    }
  }
  const engines = [];
  try {
    for (let j = 0; j < opts.jobs; j++) engines.push(opts.engine ? nativeEngine(opts.engine) : wasmEngine());
    const ready = await Promise.all(engines);
    await Promise.all(ready.map(job));
  } finally {
    shown.end();
    for (const e of await Promise.allSettled(engines)) if (e.status === 'fulfilled') e.value.close();
  }
  return { written: next, failures };
}

// The shards' outputs back in the file's order: game i of the file is
// game floor(i / N) of shard (i mod N) + 1.
async function merge(files, out) {
  const sources = files.map((f) => games(stream(f))[Symbol.asyncIterator]());
  const nextGame = async (s) => {
    for (;;) {
      const g = await s.next();
      if (g.done) return null;
      if (g.value.text) return g.value.text;
    }
  };
  let written = 0;
  for (let round = 0; ; round++) {
    const texts = [];
    for (const s of sources) texts.push(await nextGame(s));
    const ended = texts.findIndex((t) => t === null);
    const shortBy = ended < 0 ? [] : texts.slice(ended).filter((t) => t !== null);
    if (shortBy.length > 0)
      throw new Error(
        `${files[ended]} ends at its game ${round + 1} while a later shard goes on: not shards 1..${files.length} of one run`,
      );
    for (const t of texts.slice(0, ended < 0 ? texts.length : ended)) {
      await out.write(`${t}\n\n`);
      written++;
    }
    if (ended >= 0) return written;
  }
}

async function main() {
  const opts = options();
  // A reader that stops reading (head, a closed pipe) ends the run quietly.
  process.stdout.on('error', () => process.exit(2));
  const out = sink(opts.output, opts.resume);
  try {
    if (opts.merge) {
      await merge(opts.files, out);
      return 0;
    }
    const skip = opts.resume ? await resumePoint(opts.output, out.fd) : 0;
    if (skip) process.stderr.write(`ostrel-annotate: ${skip} games already in ${opts.output}, going on from there\n`);
    const { written, failures } = await annotateAll(opts, out, skip);
    for (const f of failures)
      process.stderr.write(`ostrel-annotate: game ${f.index + 1} (line ${f.line}) ${f.failed}\n`);
    process.stderr.write(
      `ostrel-annotate: ${written} games written, ${failures.length} of them kept as they were (not read or not annotated)\n`,
    );
    return failures.length ? 1 : 0;
  } finally {
    await out.close();
  }
}

main().then(
  (status) => {
    process.exitCode = status;
    // Nothing should be left running; if something is, it must not hold the exit.
    setTimeout(() => process.exit(status), 2000).unref();
  },
  (e) => {
    process.stderr.write(`ostrel-annotate: ${e.message}\n`);
    process.exit(2);
  },
);
