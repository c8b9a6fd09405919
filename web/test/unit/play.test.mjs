// The engine's move in a game: it is found through the scheduler at the
// game's priority, whatever else the engine was doing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { engineClient } from '../../src/engine-client.js';
import { createLevelPlayer } from '../../src/levels/player.js';
import { createScheduler, PRIORITY } from '../../src/scheduler.js';
import { fakeEngine, tick } from './fake-engine.mjs';

test("the engine's move comes while an analysis runs", async (t) => {
  const engine = fakeEngine({ best: () => 'e7e5' });
  const scheduler = createScheduler(engine.conn);
  scheduler.analyse({ key: 'board', position: 'position startpos', onInfo: () => {} });
  await tick();
  const release = scheduler.claim();
  const client = engineClient(scheduler, { priority: PRIORITY.move, before: ['setoption name OwnAttack value 150'] });
  const player = createLevelPlayer(client, { level: 9, seed: 1, limit: 'movetime 50' });
  const choice = await player.chooseMove({ moves: ['e2e4'] });
  release();
  await t.test('the move is the engine’s', () => assert.equal(choice.move, 'e7e5'));
  await t.test('the analysis was stopped for it', () => assert.ok(engine.sent.indexOf('stop') < engine.sent.indexOf('go movetime 50')));
  await t.test('the style goes with the search', () =>
    assert.equal(engine.sent[engine.sent.indexOf('position startpos moves e2e4') - 1], 'setoption name OwnAttack value 150'));
});

test('a game started from a FEN while analysing is set up at once', async () => {
  const engine = fakeEngine();
  const scheduler = createScheduler(engine.conn);
  scheduler.analyse({ key: 'board', position: 'position startpos', onInfo: () => {} });
  await tick();
  const held = await scheduler.position('8/8/8/4k3/8/8/8/R3K3 w Q - 0 1');
  assert.equal(held.fen, '8/8/8/4k3/8/8/8/R3K3 w Q - 0 1');
});
