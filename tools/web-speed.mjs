// The web build's speed against the native one, measured in one run: the
// native "bench", then each web build's "bench" in a fresh Web Worker in
// headless chromium (and under node), interleaved round after round so that
// the machine's load falls on all of them alike: odd rounds run native first
// and the web builds in the order given, even rounds the other way round.
// Every web bench must give the native one's 36 lines (nodes and best
// moves); the figures are the medians of the nps over the rounds and the
// median of each round's ratio to that round's native run. The whole run
// (chromium and node included) is pinned to one processor, the last one
// unless --cpu names others, since the processors of a shared machine
// differ in speed by a quarter and more.
//
// Usage: node tools/web-speed.mjs [--runs N] [--cpu N[,M...]] [--native build/ostrel]
//          [--chromium /usr/bin/chromium] [--no-node] [--warm] [name=]build-web ...
// --warm adds each build's second bench in one worker (the compiler's
// tiering done; needs a build with the message-mode entry points).
// Each web build is a folder holding ostrel.js and ostrel.wasm; the default
// is build-web. puppeteer-core comes from web/node_modules (npm ci in web/).
// Prints a table and exits 1 when a bench differs from the native one.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { importFromWeb } from '../web/test/web-modules.mjs';
import { startStaticServer } from '../web/static-server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
let runs = 5;
let native = join(root, 'build', 'ostrel');
let chromium = null;
let withNode = true;
let warm = false;
let cpu = cpus().length - 1;
const builds = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--cpu')
    cpu = args[++i]; // a processor, or a list such as 6,7
  else if (args[i] === '--native') native = resolve(args[++i]);
  else if (args[i] === '--chromium') chromium = args[++i];
  else if (args[i] === '--no-node') withNode = false;
  else if (args[i] === '--warm') warm = true;
  else {
    const m = /^([^=]+)=(.*)$/.exec(args[i]);
    const dir = resolve(m ? m[2] : args[i]);
    builds.push({ name: m ? m[1] : basename(dir), dir });
  }
}
// The script runs itself again under taskset, which pins its children too.
if (process.env.OSTREL_SPEED_CPU === undefined) {
  const r = spawnSync('taskset', ['-c', String(cpu), process.execPath, fileURLToPath(import.meta.url), ...args], {
    stdio: 'inherit',
    env: { ...process.env, OSTREL_SPEED_CPU: String(cpu) },
  });
  if (r.error) throw new Error(`taskset: ${r.error.message} (package util-linux)`);
  process.exit(r.status ?? 1);
}
if (builds.length === 0) builds.push({ name: 'build-web', dir: join(root, 'build-web') });
chromium ??= ['chromium', 'chromium-browser'].map(which).find(Boolean);
if (!chromium) throw new Error('no chromium on PATH: name one with --chromium');

function which(cmd) {
  const r = spawnSync('sh', ['-c', `command -v ${cmd}`], { encoding: 'utf8' });
  return r.status === 0 ? r.stdout.trim() : null;
}

// "position N: X nodes bestmove M" lines, and the speed of the last line.
function parseBench(text) {
  const lines = text
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => /^position \d+:/.test(l));
  const m = /^(\d+) nodes (\d+) nps$/m.exec(text);
  return { lines, nodes: m ? Number(m[1]) : 0, nps: m ? Number(m[2]) : 0 };
}

// --- A server for the worker page: the builds under /0/, /1/, ... -------------------
const page = `<!doctype html><meta charset="utf-8"><title>bench</title><script>
window.bench = (base) => new Promise((done, fail) => {
  const src = \`self.Module = { arguments: ['bench'], print: (l) => postMessage({ line: l }),
    printErr: (l) => postMessage({ line: l }), onExit: () => postMessage({ exit: 1 }),
    locateFile: (f) => '\${location.origin}\${base}' + f };
    importScripts('\${location.origin}\${base}ostrel.js');\`;
  const worker = new Worker(URL.createObjectURL(new Blob([src], { type: 'text/javascript' })));
  const out = [];
  worker.onmessage = (e) => {
    if (e.data.line !== undefined) out.push(e.data.line);
    if (e.data.exit !== undefined || / nps$/.test(e.data.line ?? '')) { worker.terminate(); done(out.join('\\n')); }
  };
  worker.onerror = (e) => { worker.terminate(); fail(new Error(e.message)); };
});
// The same build warmed up: one worker (message mode) runs "bench" twice and
// the second is taken, when the compiler has tiered every hot function up.
window.warmBench = (base) => WebAssembly.compileStreaming(fetch(base + 'ostrel.wasm')).then((wasm) =>
  new Promise((done) => {
    const worker = new Worker('/worker/ostrel-worker.js');
    const out = [];
    let benches = 0;
    worker.onmessage = (e) => {
      if (e.data.started) { worker.postMessage({ line: 'bench' }); worker.postMessage({ line: 'bench' }); }
      if (e.data.line === undefined) return;
      out.push(e.data.line);
      if (/ nps$/.test(e.data.line) && ++benches === 2) { worker.terminate(); done(out.slice(out.length / 2).join('\\n')); }
    };
    worker.postMessage({ start: { mode: 'messages', wasm, loader: location.origin + base + 'ostrel.js' } });
  }));
</script>`;
// The page, the worker and each build's engine files, cross-origin isolated.
const server = await startStaticServer({
  root,
  cache: 'no-store',
  pages: { '/': page },
  locate: (path) => {
    if (path === '/worker/ostrel-worker.js') return join(root, 'web', 'ostrel-worker.js');
    const m = /^\/(\d+)\/([\w.-]+)$/.exec(path);
    return m && builds[m[1]] ? join(builds[m[1]].dir, m[2]) : null;
  },
});
const origin = server.origin;

const puppeteer = await importFromWeb('puppeteer-core');
const profile = mkdtempSync(join(tmpdir(), 'ostrel-speed-'));
const launchArgs = [
  '--headless',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  `--user-data-dir=${profile}`,
];
if (process.getuid?.() === 0) launchArgs.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: launchArgs,
  protocolTimeout: 600000,
});
const tab = await browser.newPage();
await tab.goto(`${origin}/`);

const results = new Map(); // name -> [nps]
const ratios = new Map(); // name -> [nps / the round's native nps]
const push = (map, name, value) => (map.get(name) ?? map.set(name, []).get(name)).push(value);
const record = (name, nps) => push(results, name, nps);
let reference = null;
let bad = 0;
function compare(name, bench) {
  const same = bench.nodes === reference.nodes && bench.lines.join('\n') === reference.lines.join('\n');
  if (!same) {
    bad++;
    console.log(`  ${name}: bench differs from the native one (${bench.nodes} nodes)`);
  }
}

try {
  const runNative = () =>
    parseBench(execFileSync(native, ['bench'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
  for (let round = 1; round <= runs; round++) {
    const nativeFirst = round % 2 === 1;
    let nat = nativeFirst ? runNative() : null;
    reference ??= nat;
    const webRuns = []; // [name, bench] of this round
    const line = [];
    const run = (name, bench) => {
      compare(name, bench); // round 1 runs native first, so the reference is there
      webRuns.push([name, bench]);
      line.push(`${name} ${bench.nps}`);
    };
    // The web builds too go in turn one way, then the other.
    const order = [...builds.entries()];
    if (!nativeFirst) order.reverse();
    for (const [i, b] of order) {
      run(`${b.name} chromium`, parseBench(await tab.evaluate((base) => window.bench(base), `/${i}/`)));
      if (warm)
        run(`${b.name} chromium warm`, parseBench(await tab.evaluate((base) => window.warmBench(base), `/${i}/`)));
      if (withNode) {
        const out = execFileSync(process.execPath, ['--no-experimental-fetch', join(b.dir, 'ostrel.js'), 'bench'], {
          encoding: 'utf8',
          stdio: ['ignore', 'pipe', 'pipe'],
        });
        run(`${b.name} node`, parseBench(out));
      }
    }
    nat ??= runNative();
    record('native', nat.nps);
    for (const [name, bench] of webRuns) {
      record(name, bench.nps);
      push(ratios, name, bench.nps / nat.nps);
    }
    console.log(`round ${round}: native ${nat.nps}${nativeFirst ? ' (first)' : ' (last)'}, ${line.join(', ')}`);
  }
} finally {
  await browser.close().catch(() => {});
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const base = median(results.get('native'));
console.log(`\n${runs} rounds, median nps; bench ${reference.nodes} nodes`);
console.log(`pinned to processor(s) ${cpu}; the last column is the median of the rounds' own ratios`);
console.log('| build | nps | vs native | round by round | range of the rounds |');
console.log('| --- | ---: | ---: | ---: | ---: |');
const percent = (x) => `${(100 * x).toFixed(1)} %`;
for (const [name, list] of results) {
  const own = ratios.get(name);
  const mid = own ? percent(median(own)) : '';
  const range = own ? `${percent(Math.min(...own))} – ${percent(Math.max(...own))}` : '';
  console.log(`| ${name} | ${Math.round(median(list))} | ${percent(median(list) / base)} | ${mid} | ${range} |`);
}
if (bad > 0) console.log(`${bad} benches differ from the native one`);
process.exit(bad > 0 ? 1 : 0);
