// Builds the page into <build folder>/site: the bundle (the page's script and
// styles with the npm packages in it, the board's pieces inside the styles),
// the worker, the engine (ostrel.js and ostrel.wasm from the web build) and
// the table of opening names (openings.json).
// Usage: node build.mjs [build folder, default ../build-web]
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] ?? join(here, '..', 'build-web'));
const site = join(buildDir, 'site');
for (const f of ['ostrel.js', 'ostrel.wasm'])
  if (!existsSync(join(buildDir, f))) throw new Error(`${join(buildDir, f)} is missing: build the web preset first`);

rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });
await build({
  entryPoints: [join(here, 'src', 'main.js')],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  outfile: join(site, 'bundle.js'),
  logLevel: 'warning',
});
copyFileSync(join(here, 'index.html'), join(site, 'index.html'));
// The opening names, a file of their own that the page fetches later.
const { openingTable } = await import('./openings-table.mjs');
writeFileSync(join(site, 'openings.json'), JSON.stringify(openingTable()));
for (const f of ['ostrel.js', 'ostrel.wasm']) copyFileSync(join(buildDir, f), join(site, f));
// The worker for both modes, icons, manifest, service worker, compressed copies.
const { finishSite } = await import('./offline.mjs');
finishSite(site, buildDir);
console.log(`page built in ${site}`);
