// A tiny local server for the page (static-server.mjs): cross-origin
// isolated, or with --plain as most static hosts serve (the page's service
// worker then adds the headers). Listens on 127.0.0.1 only.
// Usage: node serve.mjs [--plain] [folder, default ../build-web/site] [port, default 8080]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const plain = process.argv.includes('--plain');
const args = process.argv.slice(2).filter((a) => a !== '--plain');
const root = resolve(args[0] ?? join(here, '..', 'build-web', 'site'));
const port = Number(args[1] ?? 8080);

const served = await startStaticServer({ root, isolated: !plain, port });
const how = plain ? 'without the isolation headers' : 'cross-origin isolated';
console.log(`serving ${root} at ${served.origin}/ (${how})`);
