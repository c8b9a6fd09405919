// The engine's move in a game: it is found through the scheduler at the
// game's priority, whatever else the engine was doing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { levelSearch, LEVELS } from '../../src/level-picker.js';
import { newGame, readTimeControl } from '../../src/game.js';
import { createScheduler, PRIORITY } from '../../src/scheduler.js';
import { fakeEngine, tick } from './fake-engine.mjs';

test("the engine's move comes while an analysis runs, at the game's level", async (t) => {
  const engine = fakeEngine({ best: () => 'e7e5' });
  const scheduler = createScheduler(engine.conn);
  scheduler.analyse({ key: 'board', position: 'position startpos', onInfo: () => {} });
  await tick();
  const game = {
    ...newGame({ userColor: 'w', timeControl: readTimeControl('movetime 50'), now: 0 }),
    personality: 'aggressive',
  };
  const best = await scheduler.search({
    priority: PRIORITY.move,
    position: 'position startpos moves e2e4',
    ...levelSearch(game, LEVELS[0], 0),
  }).done;
  await tick();
  const sent = engine.sent;
  const go = sent.indexOf('go movetime 50');
  await t.test('the move is the engine’s', () => assert.equal(best, 'e7e5'));
  await t.test('the analysis was stopped for it', () => assert.ok(sent.indexOf('stop') < go));
  await t.test('the level goes with the search', () =>
    assert.deepEqual(sent.slice(go - 3, go), [
      'setoption name UCI_LimitStrength value true',
      'setoption name UCI_Elo value -2350',
      'position startpos moves e2e4',
    ]),
  );
  await t.test('the style goes with the search', () =>
    assert.ok(sent.slice(0, go).includes('setoption name OwnAttack value 170')),
  );
  await t.test('the limit comes off before the analysis goes on', () =>
    assert.ok(
      sent.indexOf('setoption name UCI_LimitStrength value false') < sent.lastIndexOf('go infinite') &&
        sent.indexOf('setoption name UCI_LimitStrength value false') > go,
    ),
  );
});

test('a game started from a FEN while analysing is set up at once', async () => {
  const engine = fakeEngine();
  const scheduler = createScheduler(engine.conn);
  scheduler.analyse({ key: 'board', position: 'position startpos', onInfo: () => {} });
  await tick();
  const held = await scheduler.position('8/8/8/4k3/8/8/8/R3K3 w Q - 0 1');
  assert.equal(held.fen, '8/8/8/4k3/8/8/8/R3K3 w Q - 0 1');
});
