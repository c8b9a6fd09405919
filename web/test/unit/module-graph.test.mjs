// The page's modules, as the bundle links them, in one folder per concern:
//   chess/   the rules and the game model         imports chess/ only
//   engine/  the engine link                      imports engine/, chess/
//   page/    the page's own keeping and input     imports page/, engine/, chess/
//   play/ analysis/ review/ learn/ editor/        one folder per panel: its
//            controller and state, which import the folders above and the
//            panels; its drawing, named *-panel.js (the panel, imported by
//            view/view.js alone, drawn from the state it is given: it imports
//            view/ only) or *-board.js (a board of its own, made by main.js
//            and given to its controller, as view/board-view.js is)
//   view/    the shared board and chrome: the drawing
// and main.js alone at the top, wiring them. Drawing modules are view/'s and
// the panels' *-panel.js and *-board.js: no other module reaches one (main.js
// aside), and only they import the board component. No import goes round in
// a circle, and the controllers are wired by main.js alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { importCycles, moduleGraph } from '../../../tools/web-graph.mjs';

const PANELS = ['play', 'analysis', 'review', 'learn', 'editor'];
// A folder's modules import from these folders (a drawing module aside).
const MAY_IMPORT = {
  chess: ['chess'],
  engine: ['engine', 'chess'],
  page: ['page', 'engine', 'chess'],
  ...Object.fromEntries(PANELS.map((p) => [p, [...PANELS, 'page', 'engine', 'chess']])),
};
const BOARD = '@lichess-org/chessground';

const ours = (path) => path.endsWith('.js') && !path.startsWith('.');
const folderOf = (path) => (path.includes('/') ? path.split('/')[0] : '');
const draws = (path) =>
  folderOf(path) === 'view' || (PANELS.includes(folderOf(path)) && /-(panel|board)\.js$/.test(path));

// What a module reaches through its imports, itself left out.
function reach(graph, path, seen = new Set()) {
  for (const next of graph[path] ?? []) if (!seen.has(next)) reach(graph, next, seen.add(next));
  return seen;
}

function placeFaults(path) {
  const folder = folderOf(path);
  if (folder === '') return path === 'main.js' ? [] : [`${path}: at the top, where main.js alone lives`];
  return folder === 'view' || MAY_IMPORT[folder] ? [] : [`${path}: in ${folder}/, no folder of the layout`];
}

function importFaults(graph, path) {
  const faults = [];
  const folder = folderOf(path);
  for (const next of graph[path].filter(ours)) {
    const drawing = draws(path);
    if (!drawing && MAY_IMPORT[folder] && !MAY_IMPORT[folder].includes(folderOf(next)))
      faults.push(`${path} imports ${next}: ${folder}/ imports only ${MAY_IMPORT[folder].join('/, ')}/`);
    if (/-panel\.js$/.test(path) && drawing && folderOf(next) !== 'view')
      faults.push(`${path} imports ${next}: a panel is drawn from the state it is given, with view/'s help only`);
  }
  if (graph[path].includes(BOARD) && !draws(path) && path !== 'main.js')
    faults.push(`${path} imports the board component, and is no drawing module`);
  return faults;
}

function drawingFaults(graph, path) {
  if (draws(path) || path === 'main.js') return [];
  return [...reach(graph, path)]
    .filter((p) => ours(p) && draws(p))
    .map((p) => `${path} reaches ${p}, a drawing module`);
}

function importerFaults(graph, path) {
  const importers = Object.keys(graph).filter((p) => graph[p].includes(path));
  const panel = PANELS.includes(folderOf(path)) && /-panel\.js$/.test(path);
  const board = PANELS.includes(folderOf(path)) && /-board\.js$/.test(path);
  if (panel && importers.some((p) => p !== 'view/view.js'))
    return [`${path} is imported by ${importers.join(', ')}: a panel is view/view.js's alone`];
  if (board && importers.some((p) => p !== 'main.js'))
    return [`${path} is imported by ${importers.join(', ')}: a board is given to its controller by main.js`];
  return [];
}

// Every break of the layout in a graph, as sentences.
export function layoutFaults(graph) {
  const modules = Object.keys(graph).filter(ours);
  return modules.flatMap((path) => [
    ...placeFaults(path),
    ...importFaults(graph, path),
    ...drawingFaults(graph, path),
    ...importerFaults(graph, path),
  ]);
}

const graph = await moduleGraph();
const importersOf = (path) => Object.keys(graph).filter((p) => graph[p].includes(path));

test('no import cycle among the page modules', () => {
  assert.deepEqual(importCycles(graph), []);
});

test('the cycle finder finds a cycle', () => {
  assert.deepEqual(importCycles({ 'a.js': ['b.js'], 'b.js': ['c.js'], 'c.js': ['a.js'] }), [['a.js', 'b.js', 'c.js']]);
});

// One test a module, each with the faults of that module.
for (const path of Object.keys(graph).filter(ours)) {
  test(`${path} keeps to the layout of its folder`, () => {
    assert.deepEqual(
      layoutFaults(graph).filter((f) => f.startsWith(`${path} `) || f.startsWith(`${path}:`)),
      [],
    );
  });
}

// Each fault planted in a small graph that keeps the layout otherwise.
const KEPT = {
  'main.js': ['view/view.js', 'play/play.js', 'editor/editor.js', 'editor/editor-board.js', BOARD],
  'view/view.js': ['play/play-panel.js', 'view/dom.js', 'chess/rules.js'],
  'view/dom.js': [],
  'play/play-panel.js': ['view/dom.js'],
  'play/play.js': ['chess/rules.js', 'engine/scheduler.js'],
  'editor/editor.js': ['chess/rules.js'],
  'editor/editor-board.js': [BOARD],
  'engine/scheduler.js': [],
  'chess/rules.js': ['chessops'],
};
const PLANTED = [
  ['a module at the top', { 'helpers.js': [] }, 'helpers.js: at the top'],
  ['a folder of no concern', { 'misc/util.js': [] }, 'misc/util.js: in misc/'],
  ['the rules importing the engine', { 'chess/rules.js': ['engine/scheduler.js'] }, 'chess/ imports only chess/'],
  ['the engine importing a panel', { 'engine/scheduler.js': ['play/play.js'] }, 'engine/ imports only engine/'],
  ['a controller importing a drawing', { 'play/play.js': ['view/dom.js'] }, 'play/ imports only'],
  [
    'a controller reaching a drawing through the rules',
    { 'chess/rules.js': ['view/dom.js'] },
    'play/play.js reaches view/dom.js',
  ],
  ['a controller drawing a board', { 'play/play.js': [BOARD] }, 'play/play.js imports the board component'],
  ['a panel fetching its state', { 'play/play-panel.js': ['play/play.js'] }, 'a panel is drawn from the state'],
  ['a panel imported by its controller', { 'play/play.js': ['play/play-panel.js'] }, "view/view.js's alone"],
  ['a controller making its own board', { 'editor/editor.js': ['editor/editor-board.js'] }, 'given to its controller'],
];
test('the layout check finds none in a graph that keeps it', () => {
  assert.deepEqual(layoutFaults(KEPT), []);
});
for (const [what, change, said] of PLANTED) {
  test(`the layout check finds ${what}`, () => {
    const faults = layoutFaults({ ...KEPT, ...change });
    assert.ok(
      faults.some((f) => f.includes(said)),
      faults.join('\n'),
    );
  });
}

for (const controller of [
  'play/play.js',
  'analysis/analysis.js',
  'review/review-view.js',
  'editor/editor.js',
  'view/view.js',
]) {
  test(`${controller} is imported by main.js alone`, () => {
    assert.deepEqual(importersOf(controller), ['main.js']);
  });
}

test('the reach finder follows imports of imports', () => {
  assert.ok(reach(graph, 'main.js').has('view/dom.js'));
});
