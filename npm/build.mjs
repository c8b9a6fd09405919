// Assembles the npm package "ostrel" from the web build and the sources:
// <build folder>/npm/ostrel/ with the engine (ostrel.js, ostrel.wasm), its
// worker, the JavaScript API and its types, the README and the licence; the
// version is the project's (CMake writes it into the build folder). Then
// packs it with npm pack into <build folder>/npm/ostrel-<version>.tgz.
// The command ostrel-annotate is bundled (the page's review, PGN and rules
// modules with chessops in one file) by the page's esbuild.
// Usage: node npm/build.mjs [build folder, default build-web]
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const buildDir = resolve(process.argv[2] ?? join(root, 'build-web'));
const out = join(buildDir, 'npm', 'ostrel');
for (const f of ['ostrel.js', 'ostrel.wasm', 'ostrel-version.txt'])
  if (!existsSync(join(buildDir, f))) throw new Error(`${join(buildDir, f)} is missing: build the web preset first`);
const version = readFileSync(join(buildDir, 'ostrel-version.txt'), 'utf8').trim();
// npm wants three numbers; CMake's "1.0" is 1.0.0.
const semver = [...version.split('.'), '0', '0'].slice(0, 3).join('.');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const files = [
  [join(buildDir, 'ostrel.js'), 'ostrel.js'],
  [join(buildDir, 'ostrel.wasm'), 'ostrel.wasm'],
  [join(root, 'web', 'ostrel-worker.js'), 'ostrel-worker.js'],
  [join(root, 'web', 'src', 'engine', 'transport.js'), 'transport.js'],
  [join(root, 'web', 'src', 'engine', 'input-queue.js'), 'input-queue.js'],
  [join(root, 'web', 'src', 'engine', 'scheduler.js'), 'scheduler.js'],
  [join(root, 'web', 'src', 'engine', 'uci-info.js'), 'uci-info.js'],
  [join(here, 'ostrel.mjs'), 'ostrel.mjs'],
  [join(here, 'ostrel.d.ts'), 'ostrel.d.ts'],
  [join(here, 'README.md'), 'README.md'],
  [join(root, 'LICENSE'), 'LICENSE'],
];
for (const [from, to] of files) copyFileSync(from, join(out, to));
const { buildSync } = createRequire(join(root, 'web', 'package.json'))('esbuild');
buildSync({
  entryPoints: [join(here, 'ostrel-annotate.mjs')],
  outfile: join(out, 'ostrel-annotate.mjs'),
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node18',
  logLevel: 'warning',
});
files.push([null, 'ostrel-annotate.mjs']);

const pkg = {
  name: 'ostrel',
  version: semver,
  description: 'The Ostrel UCI chess engine as WebAssembly, with a small JavaScript API, for node and browsers',
  license: 'GPL-3.0-or-later',
  keywords: ['chess', 'chess-engine', 'uci', 'webassembly', 'wasm'],
  type: 'module',
  main: './ostrel.mjs',
  types: './ostrel.d.ts',
  bin: { 'ostrel-annotate': './ostrel-annotate.mjs' },
  exports: {
    '.': { types: './ostrel.d.ts', default: './ostrel.mjs' },
    './ostrel.wasm': './ostrel.wasm',
    './ostrel.js': './ostrel.js',
    './ostrel-worker.js': './ostrel-worker.js',
    './package.json': './package.json',
  },
  files: files.map(([, to]) => to),
  engines: { node: '>=18' },
  sideEffects: false,
};
writeFileSync(join(out, 'package.json'), `${JSON.stringify(pkg, null, 2)}\n`);

const packed = execFileSync('npm', ['pack', '--silent', '--pack-destination', join(buildDir, 'npm'), out], {
  encoding: 'utf8',
})
  .trim()
  .split('\n')
  .pop();
console.log(`package ${join(buildDir, 'npm', packed)}`);
