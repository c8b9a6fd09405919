// The npm package as a user gets it: packed (npm/build.mjs, npm pack),
// installed from the tarball into a scratch project, then
//   1. under node: a UCI conversation and analyse on a few positions in both
//      modes, the same best moves and scores as the native engine
//      (node-api.mjs, run inside the scratch project);
//   2. ostrel-annotate from node_modules/.bin, on the package's WebAssembly
//      engine, gives what the repository's command gives on the native one;
//   3. in headless chromium: a plain page served without the isolation
//      headers imports the installed package, analyses and stops a search.
// Usage: node package.mjs <web build folder> <native engine> [chromium]
// Prints "ok ..." or "FAIL ..." per check and "package: N passed, M failed".
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, createReadStream, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, summary, tally } from '../../web/test/checks.mjs';
import { importFromWeb } from '../../web/test/web-modules.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [buildArg, nativeArg, chromium] = process.argv.slice(2);
const native = resolve(nativeArg);
const buildDir = resolve(buildArg);

// --- Pack and install ----------------------------------------------------------------
const packed = /package (.+\.tgz)$/m.exec(
  execFileSync(process.execPath, [join(here, '..', 'build.mjs'), buildDir], { encoding: 'utf8' }),
)[1];
const listing = JSON.parse(
  execFileSync('npm', ['pack', '--dry-run', '--json', join(buildDir, 'npm', 'ostrel')], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  }),
)[0];
const version = readFileSync(join(buildDir, 'ostrel-version.txt'), 'utf8').trim();
console.log(
  `      ${packed}: ${statSync(packed).size} bytes packed, ${listing.unpackedSize} unpacked, ` +
    `${listing.files.length} files`,
);
check(
  listing.files.some((f) => f.path === 'ostrel.d.ts') &&
    listing.files.some((f) => f.path === 'LICENSE') &&
    listing.version.startsWith(version),
  `the package holds its types and licence, version ${listing.version} from CMake's ${version}`,
);

const scratch = mkdtempSync(join(tmpdir(), 'ostrel-package-'));
writeFileSync(join(scratch, 'package.json'), JSON.stringify({ name: 'scratch', private: true, type: 'module' }));
const install = spawnSync('npm', ['install', '--no-audit', '--no-fund', '--offline', packed], {
  cwd: scratch,
  encoding: 'utf8',
});
check(
  install.status === 0,
  `npm install of the tarball into a scratch project${install.status ? `: ${install.stderr}` : ''}`,
);

// --- Under node -----------------------------------------------------------------------
copyFileSync(join(here, 'node-api.mjs'), join(scratch, 'node-api.mjs'));
const run = spawnSync(process.execPath, [join(scratch, 'node-api.mjs'), native], {
  cwd: scratch,
  encoding: 'utf8',
  timeout: 240000,
});
process.stdout.write(
  run.stdout
    .split('\n')
    .filter((l) => !/^node-api:/.test(l))
    .join('\n'),
);
const counts = /^node-api: (\d+) (\d+)$/m.exec(run.stdout);
if (counts) {
  tally.passed += Number(counts[1]);
  tally.failed += Number(counts[2]);
}
check(
  run.status === 0 && counts,
  `node: the API test ran to its end${run.stderr ? ` (${run.stderr.trim().slice(0, 300)})` : ''}`,
);

// --- ostrel-annotate, as npx runs it --------------------------------------------------
// The installed command on its WebAssembly engine, against the repository's
// own on the native engine: the same annotated games, byte for byte.
{
  const games = join(here, 'data', 'annotate-games.pgn');
  const args = ['--depth', 'quick', '--jobs', '2', games];
  const bin = spawnSync(join(scratch, 'node_modules', '.bin', 'ostrel-annotate'), args, {
    cwd: scratch,
    encoding: 'utf8',
    timeout: 120000,
  });
  const mine = spawnSync(process.execPath, [join(here, '..', 'ostrel-annotate.mjs'), '--engine', native, ...args], {
    encoding: 'utf8',
    timeout: 120000,
  });
  check(
    bin.status === 1 && /\[%eval /.test(bin.stdout) && bin.stdout === mine.stdout,
    `node_modules/.bin/ostrel-annotate (WebAssembly) annotates as the native engine does (status ${bin.status}${
      bin.status === 1 ? ', the broken game' : `: ${bin.stderr.trim().slice(0, 300)}`
    })`,
  );
}

// --- In a plain page ---------------------------------------------------------------------
const PAGE = `<!doctype html><meta charset="utf-8"><title>ostrel in a plain page</title>
<link rel="icon" href="data:,">
<script type="module">
  import { createEngine } from './node_modules/ostrel/ostrel.mjs';
  const engine = await createEngine();
  const first = await engine.analyse('startpos', { depth: 8 });
  const running = engine.analyse('startpos moves e2e4', { infinite: true });
  setTimeout(() => engine.stop(), 400);
  const stopped = await running;
  window.result = { mode: engine.mode, isolated: self.crossOriginIsolated, first, stopped };
</script>`;
async function browserCase() {
  if (!chromium) {
    check(false, 'the page: no chromium given');
    return;
  }
  writeFileSync(join(scratch, 'index.html'), PAGE);
  const types = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.mjs': 'text/javascript',
    '.wasm': 'application/wasm',
  };
  const server = createServer((req, res) => {
    // no special headers, as a static host
    const file = normalize(join(scratch, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    try {
      const path = statSync(file).isDirectory() ? join(file, 'index.html') : file;
      res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
      createReadStream(path).pipe(res);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const puppeteer = await importFromWeb('puppeteer-core');
  const profile = mkdtempSync(join(tmpdir(), 'ostrel-package-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser = null;
  try {
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, pipe: true });
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const r = await page
      .waitForFunction(() => window.result, { timeout: 30000 })
      .then(
        (h) => h.jsonValue(),
        () => null,
      );
    check(
      r && r.mode === 'messages' && !r.isolated,
      `the page without isolation headers: the package runs in ${r?.mode} mode`,
    );
    const want = JSON.parse(
      spawnSync(native, [], { input: 'position startpos\ngo depth 8\n', encoding: 'utf8' })
        .stdout.split('\n')
        .filter((l) => / pv /.test(l))
        .map((l) => JSON.stringify(/ pv (\S+)/.exec(l)[1]))
        .pop(),
    );
    check(
      r && r.first.bestmove === want && r.first.depth === 8,
      `the page: analyse depth 8 gives ${r?.first.bestmove} (native ${want})`,
    );
    check(
      r && /^[a-h][1-8][a-h][1-8]/.test(r.stopped.bestmove),
      `the page: stop ends an infinite analysis with ${r?.stopped.bestmove}`,
    );
    check(errors.length === 0, `the page: no errors (${errors.join('; ')})`);
  } finally {
    await browser?.close().catch(() => {});
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}
try {
  await browserCase();
} catch (e) {
  check(false, `the page test stopped: ${e.message}`);
}
rmSync(scratch, { recursive: true, force: true });
summary('package');
process.exit(tally.failed === 0 ? 0 : 1);
