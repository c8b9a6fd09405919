// The static server answers a file it cannot read and goes on serving.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const serve = fileURLToPath(new URL('../../serve.mjs', import.meta.url));

test('a folder named index.html gets an answer, and the next request too', async (t) => {
  const root = mkdtempSync(join(tmpdir(), 'ostrel-serve-'));
  t.after(() => rmSync(root, { recursive: true, force: true }));
  mkdirSync(join(root, 'index.html'));
  writeFileSync(join(root, 'a.txt'), 'a\n');
  const server = spawn(process.execPath, [serve, root, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => server.kill());
  const address = await new Promise((resolve) =>
    server.stdout.on('data', (d) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
      if (m) resolve(m[1]);
    }),
  );
  const first = await fetch(address);
  await t.test('the folder is not found', () => assert.equal(first.status, 404));
  const next = await fetch(`${address}a.txt`);
  await t.test('the server still serves', async () => assert.equal(await next.text(), 'a\n'));
});
