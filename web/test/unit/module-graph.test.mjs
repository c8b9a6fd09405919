// The page's modules, as the bundle links them: the controllers and the
// view are wired together by main.js alone, so none reaches another by an
// import, and no import goes round in a circle.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { importCycles, moduleGraph } from '../../../tools/web-graph.mjs';

const graph = await moduleGraph();
const importersOf = (path) => Object.keys(graph).filter((p) => graph[p].includes(path));

test('no import cycle among the page modules', () => {
  assert.deepEqual(importCycles(graph), []);
});

test('the cycle finder finds a cycle', () => {
  assert.deepEqual(importCycles({ 'a.js': ['b.js'], 'b.js': ['c.js'], 'c.js': ['a.js'] }), [['a.js', 'b.js', 'c.js']]);
});

for (const controller of ['play.js', 'analysis.js', 'review-view.js', 'view.js']) {
  test(`${controller} is imported by main.js alone`, () => {
    assert.deepEqual(importersOf(controller), ['main.js']);
  });
}
