// The npm package's promises settle when the engine ends or cannot start.
// Run: OSTREL_WEB_BUILD=<web build> node --test web/test/engine-end.test.mjs
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const pkg = resolve(process.env.OSTREL_WEB_BUILD ?? 'build-web', 'npm', 'ostrel');
const { createEngine } = await import(pathToFileURL(join(pkg, 'ostrel.mjs')).href);

test('terminate() rejects a running analysis and later ones', async (t) => {
  const engine = await createEngine();
  const endless = engine.analyse('startpos', { infinite: true });
  setTimeout(() => engine.terminate(), 200);
  await t.test('the running one', () => assert.rejects(endless, /terminated/));
  await t.test('a later one', () => assert.rejects(engine.analyse('startpos', { depth: 2 }), /terminated/));
});

test('quit rejects a running analysis', async () => {
  const engine = await createEngine();
  const endless = engine.analyse('startpos', { infinite: true });
  setTimeout(() => engine.send('quit'), 200);
  await assert.rejects(endless, /quit/);
});

// A copy of the package in a scratch folder, removed when the test ends.
function scratchCopy(t, prefix) {
  const copy = mkdtempSync(join(tmpdir(), prefix));
  t.after(() => rmSync(copy, { recursive: true, force: true }));
  cpSync(pkg, copy, { recursive: true });
  return copy;
}

test('a broken loader rejects createEngine()', async (t) => {
  const copy = scratchCopy(t, 'ostrel-broken-');
  writeFileSync(join(copy, 'ostrel.js'), 'throw new Error("broken loader");');
  const { createEngine: broken } = await import(pathToFileURL(join(copy, 'ostrel.mjs')).href);
  await assert.rejects(broken({ startMs: 10000 }), /broken loader/);
});

test('an engine that never starts rejects createEngine() after startMs', async (t) => {
  const copy = scratchCopy(t, 'ostrel-silent-');
  writeFileSync(join(copy, 'ostrel.js'), '// never calls back');
  const { createEngine: silent } = await import(pathToFileURL(join(copy, 'ostrel.mjs')).href);
  await assert.rejects(silent({ startMs: 1000 }), /did not start within 1 s/);
});
