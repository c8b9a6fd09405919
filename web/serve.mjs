// A tiny local server for the page. It sends the two headers that make the
// page cross-origin isolated (Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp): without them the browser
// gives no SharedArrayBuffer, and the engine could not read its input.
// Listens on 127.0.0.1 only. With --plain it sends neither, as most static
// hosts do (the page's service worker then adds them). A file with a
// precompressed copy beside it (.br, .gz) is sent compressed to a browser
// that takes that encoding.
// Usage: node serve.mjs [--plain] [folder, default ../build-web/site] [port, default 8080]
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const plain = process.argv.includes('--plain');
const args = process.argv.slice(2).filter((a) => a !== '--plain');
const root = resolve(args[0] ?? join(here, '..', 'build-web', 'site'));
const port = Number(args[1] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// The smallest copy of file that the browser accepts: brotli, gzip or none.
function precompressed(file, acceptEncoding) {
  const accepted = acceptEncoding.split(',').map((part) => part.trim().split(';'))
    .filter(([, q]) => !/^q=0(\.0*)?$/.test((q ?? '').trim())).map(([name]) => name.trim());
  for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepted.includes(encoding)) continue;
    try {
      if (statSync(file + ext).isFile()) return { file: file + ext, encoding };
    } catch {
      // No such copy: the next one, or the file itself.
    }
  }
  return { file, encoding: null };
}

const server = createServer((req, res) => {
  if (!plain) {
    res.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
    res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    res.setHeader('Cross-Origin-Resource-Policy', 'same-origin');
  }
  res.setHeader('Cache-Control', 'no-cache');
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  let file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end();
    return;
  }
  try {
    if (statSync(file).isDirectory()) file = join(file, 'index.html');
    const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', Vary: 'Accept-Encoding' };
    const send = precompressed(file, req.headers['accept-encoding'] ?? '');
    if (send.encoding) headers['Content-Encoding'] = send.encoding;
    const stat = statSync(send.file);
    if (!stat.isFile()) throw new Error('not a file');  // a folder named index.html, say
    headers['Content-Length'] = stat.size;
    if (req.method === 'HEAD') {
      res.writeHead(200, headers).end();
      return;
    }
    // The head goes out only once the file is open: a file that cannot be
    // read gets its answer, and the server goes on serving.
    const stream = createReadStream(send.file);
    stream.on('open', () => stream.pipe(res.writeHead(200, headers)));
    stream.on('error', (e) => {
      if (res.headersSent) res.destroy();
      else res.writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' }).end(`${e.code ?? 'error'}\n`);
    });
  } catch {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
  }
});
server.listen(port, '127.0.0.1', () => {
  const how = plain ? 'without the isolation headers' : 'cross-origin isolated';
  console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/ (${how})`);
});
