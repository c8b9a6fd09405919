// The static file server of the page, the one serve.mjs runs and the page's
// checks and tools/web-speed.mjs start in their own process.
//
//   const s = await startStaticServer({ root, isolated, refuse, locate, pages, port });
//   s.origin ("http://127.0.0.1:PORT"), s.counter ({ bytes, requests }), s.close()
//
// isolated (default true) sends the two headers that make the page
// cross-origin isolated (Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp): without them the browser gives
// no SharedArrayBuffer, and the engine could not read its input; false serves
// as most static hosts do (the page's service worker then adds them).
// refuse(path) answers 404 for a path that is there (a host without sw.js);
// locate(path) maps a path to a file (default: the file under root, never
// outside it); pages maps a path to a text sent as it is (an HTML page);
// cache is the Cache-Control header (null: none, as a host that sets none).
// A file with a precompressed copy beside it (.br, .gz) is sent compressed
// to a browser that takes that encoding. Listens on 127.0.0.1 only.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// The smallest copy of file that the browser accepts: brotli, gzip or none.
function precompressed(file, acceptEncoding) {
  const accepted = acceptEncoding
    .split(',')
    .map((part) => part.trim().split(';'))
    .filter(([, q]) => !/^q=0(\.0*)?$/.test((q ?? '').trim()))
    .map(([name]) => name.trim());
  for (const [encoding, ext] of [
    ['br', '.br'],
    ['gzip', '.gz'],
  ]) {
    if (!accepted.includes(encoding)) continue;
    try {
      if (statSync(file + ext).isFile()) return { file: file + ext, encoding };
    } catch {
      // No such copy: the next one, or the file itself.
    }
  }
  return { file, encoding: null };
}

// The file under root for a path, or null for one outside it.
function underRoot(root) {
  return (path) => {
    const file = normalize(join(root, path));
    return file === root || file.startsWith(root + sep) ? file : null;
  };
}

export function createStaticServer({
  root,
  isolated = true,
  refuse = () => false,
  locate,
  pages = {},
  cache = 'no-cache',
}) {
  const find = locate ?? underRoot(resolve(root));
  const counter = { bytes: 0, requests: 0 };
  const server = createServer((req, res) => {
    if (isolated) {
      res.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
      res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
      res.setHeader('Cross-Origin-Resource-Policy', 'same-origin');
    }
    if (cache) res.setHeader('Cache-Control', cache);
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path in pages) {
      counter.requests++;
      res.writeHead(200, { 'Content-Type': TYPES['.html'] }).end(pages[path]);
      return;
    }
    let file = find(path);
    if (!file) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      if (refuse(path, file)) throw new Error('refused');
      const headers = { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', Vary: 'Accept-Encoding' };
      const send = precompressed(file, req.headers['accept-encoding'] ?? '');
      if (send.encoding) headers['Content-Encoding'] = send.encoding;
      const stat = statSync(send.file);
      if (!stat.isFile()) throw new Error('not a file'); // a folder named index.html, say
      headers['Content-Length'] = stat.size;
      if (req.method === 'HEAD') {
        res.writeHead(200, headers).end();
        return;
      }
      // The head goes out only once the file is open: a file that cannot be
      // read gets its answer, and the server goes on serving.
      const stream = createReadStream(send.file);
      stream.on('open', () => {
        counter.bytes += stat.size;
        counter.requests++;
        stream.pipe(res.writeHead(200, headers));
      });
      stream.on('error', (e) => {
        if (res.headersSent) res.destroy();
        else
          res
            .writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' })
            .end(`${e.code ?? 'error'}\n`);
      });
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return { server, counter };
}

// Starts the server on port (0: a free one) and resolves once it listens.
export function startStaticServer({ port = 0, ...options }) {
  const { server, counter } = createStaticServer(options);
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      ok({
        server,
        counter,
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () =>
          new Promise((done) => {
            server.close(() => done());
            server.closeAllConnections?.();
          }),
      }),
    );
  });
}
