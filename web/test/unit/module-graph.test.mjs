// The page's modules, as the bundle links them: the controllers and the
// view are wired together by main.js alone, so none reaches another by an
// import, and no import goes round in a circle. The controllers give their
// panels' state and draw nothing: no drawing module is within their reach,
// and the panels' drawing is view.js's alone.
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

for (const controller of ['play/play.js', 'analysis/analysis.js', 'review/review-view.js', 'view/view.js']) {
  test(`${controller} is imported by main.js alone`, () => {
    assert.deepEqual(importersOf(controller), ['main.js']);
  });
}

// What a module reaches through its imports, itself left out.
function reach(path, seen = new Set()) {
  for (const next of graph[path] ?? []) if (!seen.has(next)) reach(next, seen.add(next));
  return seen;
}
const DRAWING = [
  'view/board-view.js',
  'view/eval-bar.js',
  'view/eval-graph.js',
  'view/game-picker.js',
  'view/move-list.js',
];
const drawsIn = (path) => path.startsWith('view/') || path.endsWith('-panel.js') || DRAWING.includes(path);

for (const controller of [
  'play/play.js',
  'analysis/analysis.js',
  'review/review-view.js',
  'learn/learn-view.js',
  'play/level-picker.js',
]) {
  test(`${controller} reaches no drawing module`, () => {
    assert.deepEqual([...reach(controller)].filter(drawsIn), []);
  });
}

for (const panel of Object.keys(graph).filter((p) => /^\w+\/[\w-]+-panel\.js$/.test(p))) {
  test(`${panel} is imported by view.js alone`, () => {
    assert.deepEqual(importersOf(panel), ['view/view.js']);
  });
}

test('the reach finder follows imports of imports', () => {
  assert.ok(reach('main.js').has('view/dom.js'));
});
