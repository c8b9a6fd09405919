// The analysis: a report only for the position it is about, and an engine
// that makes way for a question while it analyses; the Analyse panel's
// state, with a scripted engine and no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createAnalyser } from '../../src/analysis/analysis-core.js';
import { analysisState, BARRED_NOTE, createAnalysis } from '../../src/analysis/analysis.js';
import { GameTree } from '../../src/chess/game-tree.js';
import { newGame, playGameMove, readTimeControl, resign } from '../../src/chess/game.js';
import { createScheduler } from '../../src/engine/scheduler.js';
import { START_FEN, uciMove } from '../../src/chess/rules.js';
import { fakeEngine, tick, until } from './fake-engine.mjs';
import { fakePage } from './fake-page.mjs';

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

// --- The Analyse panel's state ---------------------------------------------------

const MATED = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
const CHECKED = 'rnbqkbnr/ppp1pppp/8/1B1p4/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 2';
const own = { busy: null, lineCount: 1, threat: false, fenMessage: {}, pgnMessage: {}, games: {} };
const noteOf = (fen, over = {}, analysing = true) =>
  analysisState({ mode: 'analyse', analysing }, { fen }, null, { ...own, ...over }).note;

for (const [what, fen, over, analysing, note] of [
  ['a search starting', START_FEN, {}, true, 'Thinking…'],
  [
    'a review holding the engine',
    START_FEN,
    { busy: 'review' },
    true,
    'The engine is reviewing the game; the analysis goes on afterwards.',
  ],
  ["the game's move holding the engine", START_FEN, { busy: 'move' }, true, "Waiting for Ostrel's move in the game…"],
  ['a mate on the board', MATED, {}, true, 'No move to analyse: the game is over here.'],
  ['a threat asked in check', CHECKED, { threat: true }, true, 'No threat to show: the side to move is in check.'],
  ['the analysis stopped', START_FEN, {}, false, ''],
])
  test(`the note for ${what}`, () => assert.equal(noteOf(fen, over, analysing), note));

test('no threat is shown where the game is over, and the switch is closed', async (t) => {
  const shown = analysisState({ mode: 'analyse', analysing: true }, { fen: MATED }, null, { ...own, threat: true });
  await t.test('the threat is off', () => assert.equal(shown.threat, false));
  await t.test('and cannot be turned on', () => assert.equal(shown.threatOpen, false));
  const open = analysisState({ mode: 'analyse', analysing: true }, { fen: START_FEN }, null, { ...own, threat: true });
  await t.test('elsewhere it stays as set', () => assert.deepEqual([open.threat, open.threatOpen], [true, true]));
});

test('a report is shown as figures and lines of moves', async (t) => {
  const report = {
    fen: START_FEN,
    depth: 12,
    nodes: 34567,
    time: 1250,
    at: 10000,
    score: { cp: 31 },
    threat: false,
    lines: [{ rank: 1, score: { cp: 31 }, pv: ['e2e4', 'e7e5', 'g1f3'] }],
  };
  const shown = analysisState({ mode: 'analyse', analysing: true }, { fen: START_FEN }, report, {
    ...own,
    clock: 12000,
  });
  await t.test('the depth', () => assert.equal(shown.depth, '12'));
  await t.test('the score', () => assert.equal(shown.score, '+0.31'));
  // Between depths the engine is silent: its time runs on by the page's clock, the nodes are not guessed.
  await t.test('the search time, run on since the report', () => assert.equal(shown.time, '3.3 s'));
  await t.test('the time stands still while a review holds the engine', () =>
    assert.equal(
      analysisState({ mode: 'analyse', analysing: true }, { fen: START_FEN }, report, {
        ...own,
        busy: 'review',
        clock: 12000,
      }).time,
      '1.3 s',
    ),
  );
  await t.test("the line's score", () => assert.equal(shown.lines[0].score, '+0.31'));
  await t.test('the line in SAN', () =>
    assert.deepEqual(
      shown.lines[0].moves.map((m) => m.san),
      ['e4', 'e5', 'Nf3'],
    ),
  );
  await t.test('move numbers', () =>
    assert.deepEqual(
      shown.lines[0].moves.map((m) => m.number),
      ['1.', '', '2.'],
    ),
  );
  await t.test('no note', () => assert.equal(shown.note, ''));
});

test("a threat's report says whose it is", async (t) => {
  const report = { fen: AFTER_E4.replace(' b ', ' w '), depth: 5, score: { cp: 20 }, threat: true, lines: [] };
  const shown = analysisState({ mode: 'analyse', analysing: true }, { fen: AFTER_E4 }, report, own);
  await t.test('the note', () => assert.equal(shown.note, 'Threat: White would play this if it were its move.'));
  await t.test('the lines are a threat’s', () => assert.equal(shown.linesThreat, true));
});

// An Analyse controller on a scripted engine and a page of stand-in elements.
function analysing(engine = fakeEngine({ best: (p) => (p.endsWith('e2e4') ? 'e7e5' : 'e2e4') }), tc = 'movetime 50') {
  const page = fakePage();
  const s = {
    mode: 'analyse',
    analysing: true,
    game: newGame({ userColor: 'w', timeControl: readTimeControl(tc), now: 0 }),
    board: null,
    source: 'game',
    settings: { lines: 1, threat: false, options: {} },
  };
  const shown = () => (s.source === 'board' && s.board ? s.board : s.game);
  const model = { state: s, shown, node: () => shown().tree.get(shown().view) };
  const view = { ...page.view, changed: () => analysis.refresh() };
  const analysis = createAnalysis({
    $: page.$,
    scheduler: createScheduler(engine.conn),
    model,
    view,
    setMode: (m) => (s.mode = m),
    engineReady: () => true,
  });
  return { page, analysis, s, shown };
}
const importing = async (page, text) => {
  page.$('pgn-in').value = text;
  await page.click('import-pgn');
};

test('an imported game is said and shown', async (t) => {
  const { page, analysis, shown } = analysing();
  await importing(page, '[White "Morphy"]\n[Black "Duke"]\n\n1. e4 e5 2. Nf3 *');
  await t.test('the panel says what came in', () =>
    assert.deepEqual(analysis.state().pgnMessage, { text: 'Imported Morphy – Duke: 3 half-moves.', ok: true }),
  );
  await t.test('the board shows its last move', () => assert.equal(shown().tree.get(shown().view).san, 'Nf3'));
});

test("a FEN tag's impossible castling right is dropped, said, and the game imported", async (t) => {
  const { page, analysis, shown } = analysing();
  await importing(page, '[White "A"]\n[Black "B"]\n[FEN "4k3/8/8/8/8/8/8/4K2R w KQ - 0 1"]\n\n1. O-O *');
  await t.test('the panel says what went', () =>
    assert.equal(
      analysis.state().pgnMessage.text,
      'Imported A – B: 1 half-move. Dropped from the FEN tag: castling right Q: no White rook on a1.',
    ),
  );
  await t.test('the game is on the board', () => assert.equal(shown().tree.get(shown().view).san, 'O-O'));
});

test('a PGN that cannot be read says why and changes nothing', async (t) => {
  const { page, analysis, s } = analysing();
  await importing(page, '1. e4 e5 2. Qh5 Ke7 3. Kxe8 *');
  await t.test('the message', () => assert.match(analysis.state().pgnMessage.text, /^This PGN cannot be read: /));
  await t.test('as a fault', () => assert.equal(analysis.state().pgnMessage.ok, false));
  await t.test('the board is the game still', () => assert.equal(s.source, 'game'));
});

test('a file of three games lists them, and another can be picked', async (t) => {
  const { page, analysis } = analysing();
  const game = (white) => `[White "${white}"]\n[Black "X"]\n\n1. d4 d5 *\n\n`;
  await importing(page, game('A') + game('B') + game('C'));
  await t.test('three games are listed', () => assert.equal(analysis.state().games.list.length, 3));
  await t.test('the first is chosen', () => assert.equal(analysis.state().games.chosen, 0));
  await analysis.pickGame(2);
  await t.test('the third is imported', () =>
    assert.equal(analysis.state().pgnMessage.text, 'Imported C – X: 2 half-moves, game 3 of 3.'),
  );
});

test('a FEN the engine refuses is said, and the board stays', async (t) => {
  const refused = '4k3/8/8/8/8/8/8/4K3 w - - 0 1';
  const engine = fakeEngine({ notes: (p) => (p.includes(refused) ? ['fen refused: kings only'] : []) });
  const { page, analysis, s } = analysing(engine);
  page.$('fen-input').value = refused;
  await page.$('fen-form').listeners.submit[0]({ preventDefault() {} });
  await until(() => analysis.state().fenMessage.text !== 'checking…');
  await t.test('the message', () =>
    assert.deepEqual(analysis.state().fenMessage, {
      text: 'The engine refused this FEN: fen refused: kings only',
      ok: false,
    }),
  );
  await t.test('the board is the game still', () => assert.equal(s.source, 'game'));
});

test("the panel shows the engine's line for the position shown only", async (t) => {
  const { analysis, s } = analysing();
  s.board = { tree: new GameTree(START_FEN), view: 0, headers: {} };
  s.source = 'board';
  analysis.refresh();
  await until(() => analysis.state().lines.length > 0);
  await t.test("the start position's line", () => assert.equal(analysis.state().lines[0].moves[0].san, 'e4'));
  s.board.view = s.board.tree.add(0, { san: 'e4', uci: 'e2e4', fen: AFTER_E4 }).id;
  await t.test('stepped on, no line yet', () => assert.deepEqual(analysis.state().lines, []));
  await t.test('nor figures', () => assert.equal(analysis.state().depth, '–'));
  analysis.refresh();
  await until(() => analysis.state().lines.length > 0);
  await t.test("then the new position's line", () => assert.equal(analysis.state().lines[0].moves[0].san, 'e5'));
  analysis.pause();
});

// A game against the engine going on gets no help, whatever its time
// control; a position of the player's own does, and so does the game once over.
for (const tc of ['movetime 1000', 'clock 180000 2000'])
  test(`no analysis of a game going on (${tc})`, async (t) => {
    const engine = fakeEngine({ best: (p) => (p.endsWith('e2e4') ? 'e7e5' : 'e2e4') });
    const { analysis, s } = analysing(engine, tc);
    playGameMove(s.game, uciMove(START_FEN, 'e2e4'), 1);
    s.game.view = s.game.tip;
    analysis.refresh();
    await tick(20);
    await t.test('the engine is not asked', () =>
      assert.equal(engine.sent.filter((l) => l.startsWith('go')).length, 0),
    );
    await t.test('no line, no best move', () => assert.deepEqual(analysis.state().lines, []));
    await t.test('the panel says why', () => assert.equal(analysis.state().note, BARRED_NOTE));
    s.board = { tree: new GameTree(START_FEN), view: 0, headers: {} };
    s.source = 'board';
    analysis.refresh();
    await until(() => analysis.state().lines.length > 0);
    await t.test('a position set up is analysed', () => assert.equal(analysis.state().lines[0].moves[0].san, 'e4'));
    s.source = 'game';
    resign(s.game, 2);
    analysis.refresh();
    await until(() => analysis.state().lines.length > 0);
    await t.test('the game is, once resigned', () => assert.equal(analysis.state().lines[0].moves[0].san, 'e5'));
    analysis.pause();
  });
