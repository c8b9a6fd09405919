// The analysis: a report only for the position it is about, and an engine
// that makes way for a question while it analyses.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createAnalyser } from '../../src/analysis-core.js';
import { createScheduler } from '../../src/scheduler.js';
import { START_FEN } from '../../src/rules.js';
import { fakeEngine, tick, until } from './fake-engine.mjs';

const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const at = (key, moves, fen) => ({ key, rootFen: START_FEN, moves, fen });

function setup() {
  const engine = fakeEngine({
    best: (p) => (p.endsWith('e2e4') ? 'e7e5' : 'e2e4'),
    score: (p) => (p.endsWith('e2e4') ? 'cp -30' : 'cp 25'),
  });
  const scheduler = createScheduler(engine.conn);
  return { engine, scheduler, analyser: createAnalyser(scheduler) };
}

test('a report is given for its own position only', async (t) => {
  const { analyser } = setup();
  analyser.want(at('start', [], START_FEN));
  await until(() => analyser.reportFor('start'));
  await t.test('the start position has its report', () => assert.equal(analyser.reportFor('start').pv[0], 'e2e4'));
  await t.test('a position stepped to has none yet', () => assert.equal(analyser.reportFor('e4'), null));
  analyser.want(at('e4', ['e2e4'], AFTER_E4));
  await until(() => analyser.reportFor('e4'));
  await t.test('the new position gets its own line', () => assert.equal(analyser.reportFor('e4').pv[0], 'e7e5'));
  await t.test("its score is White's view", () => assert.deepEqual(analyser.reportFor('e4').score, { cp: 30 }));
  await t.test('the old report is gone', () => assert.equal(analyser.reportFor('start'), null));
});

test('no report for a position with none wanted', () => {
  const { analyser } = setup();
  assert.equal(analyser.reportFor(null), null);
});

test('stopping the analysis stops the engine', async () => {
  const { engine, analyser } = setup();
  analyser.want(at('start', [], START_FEN));
  await tick();
  analyser.want(null);
  assert.ok(await until(() => !engine.searching));
});

test('a FEN set up while analysing is checked at once', async () => {
  const { scheduler, analyser } = setup();
  analyser.want(at('start', [], START_FEN));
  await tick();
  const held = await scheduler.position('4k3/8/8/8/8/8/8/4K2R w K - 0 1');
  assert.equal(held.fen, '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
});
