// The finishing step of the page's build (called by build.mjs): what makes the
// site installable and usable offline on any static host, and cheap to send.
//   - the engine's worker for both modes (ostrel-worker.js);
//   - icons drawn here (a pawn on a green field: SVG and PNG), the web app
//     manifest;
//   - the service worker (sw.js) with its cache named after the project's
//     version and the site's contents, and the list of files it keeps;
//   - a gzip and a brotli copy of every file that compresses, which
//     serve.mjs sends to browsers that take them.
// Usage: node offline.mjs [build folder, default ../build-web]
import { createHash } from 'node:crypto';
import { copyFileSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, extname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, deflateSync, gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const GREEN = [0x3c, 0x6e, 0x47];
const CREAM = [0xf0, 0xe4, 0xc8];
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.svg', '.wasm', '.json', '.webmanifest']);

// --- The icon -------------------------------------------------------------------
// The pawn in unit coordinates (y down), inside the central circle of
// radius 0.4 that a maskable icon keeps whatever the shape it is cut to.
function inPawn(x, y) {
  const head = (x - 0.5) ** 2 + (y - 0.33) ** 2 < 0.11 ** 2;
  const collar = ((x - 0.5) / 0.14) ** 2 + ((y - 0.465) / 0.04) ** 2 < 1;
  const t = (y - 0.47) / 0.23;
  const body = t >= 0 && t <= 1 && Math.abs(x - 0.5) < 0.075 + t * 0.1;
  const base = y >= 0.69 && y <= 0.78 && Math.abs(x - 0.5) < 0.24;
  return head || collar || body || base;
}

function inRoundedSquare(x, y, r) {
  const dx = Math.max(Math.abs(x - 0.5) - (0.5 - r), 0);
  const dy = Math.max(Math.abs(y - 0.5) - (0.5 - r), 0);
  return dx * dx + dy * dy < r * r;
}

// RGBA pixels, four samples a side per pixel for smooth edges.
function drawIcon(size, corner) {
  const px = Buffer.alloc(size * size * 4);
  const n = 4;
  for (let j = 0; j < size; j++) {
    for (let i = 0; i < size; i++) {
      let field = 0;
      let pawn = 0;
      for (let sj = 0; sj < n; sj++) {
        for (let si = 0; si < n; si++) {
          const x = (i + (si + 0.5) / n) / size;
          const y = (j + (sj + 0.5) / n) / size;
          if (corner === 0 || inRoundedSquare(x, y, corner)) field++;
          if (inPawn(x, y)) pawn++;
        }
      }
      const o = (j * size + i) * 4;
      const p = pawn / (n * n);
      for (let c = 0; c < 3; c++) px[o + c] = Math.round(GREEN[c] * (1 - p) + CREAM[c] * p);
      px[o + 3] = Math.round((255 * Math.max(field, pawn)) / (n * n));
    }
  }
  return px;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let b = 0; b < 8; b++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function png(size, rgba) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let j = 0; j < size; j++) rgba.copy(rows, j * (size * 4 + 1) + 1, j * size * 4, (j + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const hex = (c) => `#${c.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
const ICON_SVG = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect width="100" height="100" rx="18" fill="${hex(GREEN)}"/>
<g fill="${hex(CREAM)}"><circle cx="50" cy="33" r="11"/><ellipse cx="50" cy="46.5" rx="14" ry="4"/>
<path d="M42.5 47h15l10 22h-35z"/><rect x="26" y="69" width="48" height="9"/></g>
</svg>
`;

function writeIcons(site) {
  writeFileSync(join(site, 'icon.svg'), ICON_SVG);
  writeFileSync(join(site, 'icon-192.png'), png(192, drawIcon(192, 0.18)));
  writeFileSync(join(site, 'icon-512.png'), png(512, drawIcon(512, 0.18)));
  writeFileSync(join(site, 'icon-maskable-512.png'), png(512, drawIcon(512, 0)));
}

function writeManifest(site) {
  const manifest = {
    name: 'Ostrel: play and analyse',
    short_name: 'Ostrel',
    description: 'Play chess against the Ostrel engine, or analyse with it, in the browser, online or offline.',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: hex(GREEN),
    theme_color: hex(GREEN),
    icons: [
      { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml' },
      { src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
      { src: 'icon-512.png', sizes: '512x512', type: 'image/png' },
      { src: 'icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  };
  writeFileSync(join(site, 'manifest.webmanifest'), `${JSON.stringify(manifest, null, 2)}\n`);
}

// --- The service worker and the compressed copies ------------------------------
function siteFiles(dir, site = dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...siteFiles(path, site));
    else if (!/\.(gz|br)$/.test(name)) out.push(relative(site, path).split(sep).join('/'));
  }
  return out;
}

function writeServiceWorker(site, version) {
  const files = siteFiles(site).filter((f) => f !== 'sw.js');
  const hash = createHash('sha256');
  for (const f of files) hash.update(f).update(readFileSync(join(site, f)));
  const cache = `ostrel-${version}-${hash.digest('hex').slice(0, 12)}`;
  const list = ['./', ...files.filter((f) => f !== 'index.html')];
  const source = readFileSync(join(here, 'sw.js'), 'utf8')
    .replace(/^const CACHE = .*$/m, `const CACHE = ${JSON.stringify(cache)};`)
    .replace(/^const FILES = .*$/m, `const FILES = ${JSON.stringify(list)};`);
  writeFileSync(join(site, 'sw.js'), source);
  return cache;
}

function compress(site) {
  for (const f of siteFiles(site)) {
    if (!COMPRESSED.has(extname(f))) continue;
    const data = readFileSync(join(site, f));
    const gz = gzipSync(data, { level: 9 });
    const br = brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    });
    if (gz.length < data.length) writeFileSync(join(site, `${f}.gz`), gz);
    if (br.length < data.length) writeFileSync(join(site, `${f}.br`), br);
  }
}

// Everything above, on a site that build.mjs has filled; returns the cache name.
export function finishSite(site, buildDir) {
  copyFileSync(join(here, 'ostrel-worker.js'), join(site, 'ostrel-worker.js'));
  writeIcons(site);
  writeManifest(site);
  const version = readFileSync(join(buildDir, 'ostrel-version.txt'), 'utf8').trim();
  const cache = writeServiceWorker(site, version);
  compress(site);
  return cache;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const buildDir = resolve(process.argv[2] ?? join(here, '..', 'build-web'));
  console.log(`site finished: cache ${finishSite(join(buildDir, 'site'), buildDir)}`);
}
