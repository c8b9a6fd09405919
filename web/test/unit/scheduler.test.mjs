// The scheduler: priorities, an endless analysis that makes way, lines
// tagged with their job, and an engine that ends.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { engineClient } from '../../src/engine/engine-client.js';
import { createScheduler, PRIORITY } from '../../src/engine/scheduler.js';
import { createSearcher } from '../../src/engine/uci-search.js';
import { fakeEngine, tick, until } from './fake-engine.mjs';

const analysis = (key, onInfo = () => {}) => ({
  key,
  position: `position startpos${key ? ` moves ${key}` : ''}`,
  onInfo,
});

test('a question during an endless analysis is answered without Stop', async (t) => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  s.analyse(analysis('e2e4'));
  await tick();
  const held = await s.position('8/8/8/8/8/8/8/K1k5 w - - 0 1');
  await t.test('the engine was told to stop', () => assert.ok(engine.sent.includes('stop')));
  await t.test('the answer is the position asked for', () => assert.equal(held.fen, '8/8/8/8/8/8/8/K1k5 w - - 0 1'));
  await t.test('the analysis starts again afterwards', async () =>
    assert.ok(await until(() => engine.sent.filter((l) => l === 'go infinite').length === 2)),
  );
});

test('the game move goes before a review that waits', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const first = s.search({ priority: PRIORITY.review, position: 'position startpos', go: 'nodes 10' });
  const review = s.search({ priority: PRIORITY.review, position: 'position startpos moves d2d4', go: 'nodes 20' });
  const move = s.search({ priority: PRIORITY.move, position: 'position startpos moves e2e4', go: 'nodes 30' });
  await Promise.all([first.done, review.done, move.done]);
  const gos = engine.sent.filter((l) => l.startsWith('go '));
  assert.deepEqual(gos, ['go nodes 10', 'go nodes 30', 'go nodes 20']);
});

test('two searches of one priority are served in the order they came', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const running = s.search({ priority: PRIORITY.review, position: 'position startpos', go: 'nodes 10' });
  const first = s.search({ priority: PRIORITY.review, position: 'position startpos moves d2d4', go: 'nodes 20' });
  const second = s.search({ priority: PRIORITY.review, position: 'position startpos moves e2e4', go: 'nodes 30' });
  await Promise.all([running.done, first.done, second.done]);
  assert.deepEqual(
    engine.sent.filter((l) => l.startsWith('go ')),
    ['go nodes 10', 'go nodes 20', 'go nodes 30'],
  );
});

test('a ready() already waiting is rejected when the engine ends', async () => {
  const silent = { send() {}, onLine() {} }; // an engine that never answers "isready"
  const s = createScheduler(silent);
  const waiting = s.ready();
  s.fail(new Error('the engine ended (exit status 1)'));
  const outcome = await Promise.race([
    waiting.then(
      () => 'resolved',
      (e) => e.message,
    ),
    tick(100).then(() => 'still waiting'),
  ]);
  assert.equal(outcome, 'the engine ended (exit status 1)');
});
test('every line is handed on with the job it answers', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const tags = [];
  s.analyse(analysis('e2e4', (line, tag) => tags.push(tag.key)));
  await until(() => tags.length > 0);
  s.analyse(analysis('d2d4', (line, tag) => tags.push(tag.key)));
  await until(() => tags.at(-1) === 'd2d4');
  s.analyse(null);
  const after = tags.length;
  await tick(30);
  assert.equal(tags.length, after, 'no line after the analysis is stopped');
});

test('a line of a replaced analysis is not passed on', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const seen = [];
  s.analyse(analysis('e2e4', (line) => seen.push(['e2e4', line])));
  await until(() => seen.length > 0);
  s.analyse(analysis('d2d4', (line) => seen.push(['d2d4', line])));
  engine.say('info depth 9 score cp 1 nodes 1 pv e7e5'); // the old search, before its best move
  assert.equal(seen.filter(([k, l]) => k === 'e2e4' && l.includes('depth 9')).length, 0);
});

test('an engine that ends rejects what waits for it', async (t) => {
  const engine = fakeEngine();
  const failures = [];
  const s = createScheduler(engine.conn, { onFail: (e) => failures.push(e.message) });
  s.analyse(analysis('e2e4'));
  await tick();
  const asked = s.position('startpos');
  const queued = s.search({ priority: PRIORITY.move, position: 'position startpos', go: 'nodes 5' });
  s.fail(new Error('the engine ended (exit status 1)'));
  await t.test('the question is rejected', () => assert.rejects(asked, /exit status 1/));
  await t.test('the queued search is rejected', () => assert.rejects(queued.done, /exit status 1/));
  await t.test('a later search is rejected at once', () =>
    assert.rejects(
      s.search({ priority: PRIORITY.move, position: 'position startpos', go: 'nodes 5' }).done,
      /exit status 1/,
    ),
  );
  await t.test('ready() is rejected', () => assert.rejects(s.ready(), /exit status 1/));
  await t.test('the page hears it once', () => assert.deepEqual(failures, ['the engine ended (exit status 1)']));
});

test('a claim keeps the analysis off between a run of searches', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  s.analyse(analysis('e2e4'));
  await tick();
  const release = s.claim();
  await s.search({ priority: PRIORITY.review, position: 'position startpos', go: 'nodes 5' }).done;
  await tick(20);
  const infinite = () => engine.sent.filter((l) => l === 'go infinite').length;
  assert.equal(infinite(), 1, 'no analysis between the searches');
  release();
  assert.ok(await until(() => infinite() === 2), 'the analysis comes back after the release');
});

test('a plain UCI client searches through the scheduler', async (t) => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  const client = engineClient(s, { priority: PRIORITY.review, before: ['setoption name OwnAttack value 170'] });
  const searcher = createSearcher(client);
  const r = await searcher.search('position startpos', 'nodes 1000');
  await t.test('the best move comes back', () => assert.equal(r.best, 'e2e4'));
  await t.test('the score of its line', () => assert.deepEqual(r.score, { cp: 25 }));
  await t.test('its options go just before its search', () =>
    assert.deepEqual(engine.sent.slice(0, 3), [
      'setoption name OwnAttack value 170',
      'position startpos',
      'go nodes 1000',
    ]),
  );
  const running = searcher.search('position startpos', 'infinite');
  await tick();
  client.cancel();
  const later = await searcher.search('position startpos', 'nodes 1000');
  await t.test('cancelled, the running search answers no move', async () => assert.equal((await running).best, null));
  await t.test('a later search answers at once with no move', () => assert.equal(later.best, null));
});

test('a client of an engine that ended answers no move', async () => {
  const engine = fakeEngine();
  const s = createScheduler(engine.conn);
  s.fail(new Error('gone'));
  const searcher = createSearcher(engineClient(s, { priority: PRIORITY.move }));
  assert.equal((await searcher.search('position startpos', 'nodes 10')).best, null);
});
