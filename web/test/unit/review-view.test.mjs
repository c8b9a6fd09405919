// The review's panel state: what the page shows before, during and after a
// review, with a scripted engine and no page. (The review's judging is
// review.test.mjs's.)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GameTree } from '../../src/chess/game-tree.js';
import { newGame, playGameMove, readTimeControl, resign } from '../../src/chess/game.js';
import { createReview, progressOf, reviewState } from '../../src/review/review-view.js';
import { START_FEN, uciMove } from '../../src/chess/rules.js';
import { createScheduler } from '../../src/engine/scheduler.js';
import { fakeEngine } from './fake-engine.mjs';
import { fakePage } from './fake-page.mjs';

const E4 = uciMove(START_FEN, 'e2e4');
const game = (tc = 'movetime 50', moves = []) => {
  const g = newGame({ userColor: 'w', timeControl: readTimeControl(tc), now: 0 });
  moves.forEach((m, i) => playGameMove(g, m, i));
  return g;
};
const ended = (moves) => {
  const g = game('movetime 50', moves);
  resign(g, moves.length);
  return g;
};
const own = { running: null, reviewed: null, here: null, message: '', ready: true, learning: false };
const shownFor = (s, over = {}) => reviewState(s, s.game, { ...own, ...over });

for (const [what, s, over, want] of [
  ['a game with no moves', { mode: 'play', game: game() }, {}, { boxShown: false }],
  ['a game going on', { mode: 'play', game: game('movetime 50', [E4]) }, {}, { startText: 'Review the game so far' }],
  [
    'a game on a time a move going on',
    { mode: 'play', game: game('movetime 1000', [E4]) },
    {},
    { startDisabled: true },
  ],
  ['a clock game going on', { mode: 'play', game: game('clock 180000 2000', [E4]) }, {}, { startDisabled: true }],
  ['Settings', { mode: 'settings', game: game('movetime 50', [E4]) }, {}, { boxShown: false }],
  ['no engine', { mode: 'play', game: ended([E4]) }, { ready: false }, { startDisabled: true }],
  ['a game that has ended', { mode: 'play', game: ended([E4]) }, {}, { startDisabled: false }],
  [
    'a review going on',
    { mode: 'play', game: game('movetime 50', [E4]) },
    { running: { done: 1, total: 2 } },
    { startDisabled: true },
  ],
])
  test(`the review box for ${what}`, async (t) => {
    const shown = shownFor(s, over);
    for (const [key, value] of Object.entries(want))
      await t.test(`${key} is ${value}`, () => assert.equal(shown[key], value));
  });

test('a review going on shows its progress', () => {
  const s = { mode: 'play', game: game('movetime 50', [E4]) };
  assert.deepEqual(shownFor(s, { running: { done: 1, total: 2, run: {} } }).progress, {
    done: 1,
    total: 2,
    text: 'Reviewing: 1 of 2 positions',
  });
});

// A finished review of 1.e4 e5?! 2.Qh5, Black's second move shown.
function finished() {
  const tree = new GameTree(START_FEN);
  let at = 0;
  const ids = [0];
  for (const uci of ['e2e4', 'e7e5', 'd1h5']) {
    const move = uciMove(tree.get(at).fen, uci);
    at = tree.add(at, { san: move.san, uci, fen: move.after }).id;
    ids.push(at);
  }
  const poor = { san: 'e5', mark: '?!', judgement: 'inaccuracy', best: 'c7c5', bestSan: 'c5', line: ['c5', 'Nf3'] };
  const review = {
    evals: [{ cp: 20 }, { cp: 30 }, { cp: 60 }, { cp: 50 }],
    moves: [{ san: 'e4', mark: '', judgement: null }, poor, { san: 'Qh5', mark: '', judgement: null }],
    summary: {
      w: { inaccuracy: 0, mistake: 0, blunder: 0, accuracy: 97.6 },
      b: { inaccuracy: 1, mistake: 0, blunder: 0, accuracy: null },
    },
  };
  const record = { tree, view: ids[2], headers: { White: 'Anderssen', Black: '?' } };
  return { record, reviewed: { ids, review }, here: { move: poor, next: false } };
}

test('a finished review: the graph, the move shown and the summary', async (t) => {
  const { record, reviewed, here } = finished();
  const shown = reviewState({ mode: 'analyse', game: game() }, record, { ...own, reviewed, here }).result;
  await t.test('the graph marks the position shown', () => assert.equal(shown.graph.current, 2));
  await t.test('the poor move is named with the better one', () =>
    assert.equal(shown.moveText, 'An inaccuracy: e5?! – c5 was best (the green arrow): c5 Nf3'),
  );
  await t.test('and marked as poor', () => assert.equal(shown.poor, true));
  await t.test("White's row has its player", () => assert.equal(shown.sides[0].name, 'Anderssen'));
  await t.test('an unknown player is named by colour', () => assert.equal(shown.sides[1].name, 'Black'));
  await t.test('accuracy is rounded', () => assert.equal(shown.sides[0].accuracy, '98 %'));
  await t.test('no accuracy is a dash', () => assert.equal(shown.sides[1].accuracy, '–'));
});

test('the better move is hidden while learning from the mistakes', () => {
  const { record, reviewed, here } = finished();
  const shown = reviewState({ mode: 'analyse', game: game() }, record, { ...own, reviewed, here, learning: true });
  assert.equal(shown.result.moveShown, false);
});

test('a position off the main line is not on the graph', () => {
  const { record, reviewed } = finished();
  const side = record.tree.add(reviewed.ids[1], {
    san: 'c5',
    uci: 'c7c5',
    fen: uciMove(record.tree.get(reviewed.ids[1]).fen, 'c7c5').after,
  });
  record.view = side.id;
  const shown = reviewState({ mode: 'analyse', game: game() }, record, { ...own, reviewed });
  assert.equal(shown.result.graph.current, null);
});

// A review controller on a scripted engine and a page of stand-in elements.
function reviewing(g) {
  const page = fakePage({ 'review-budget': { value: 'quick' } });
  const s = { mode: 'play', game: g, board: null, source: 'game' };
  const model = { state: s, shown: () => s.game, node: () => s.game.tree.get(s.game.view) };
  const review = createReview({
    $: page.$,
    scheduler: createScheduler(fakeEngine({ best: () => 'e7e5' }).conn),
    model,
    view: page.view,
    engineReady: () => true,
  });
  return { page, review };
}

test('a review with no moves says so', async () => {
  const { page, review } = reviewing(game());
  await page.click('review-start');
  assert.equal(review.state().message, 'There are no moves to review yet.');
});

for (const tc of ['clock 180000 2000', 'movetime 1000'])
  test(`a game going on is not reviewed (${tc})`, async (t) => {
    const { page, review } = reviewing(game(tc, [E4]));
    await page.click('review-start');
    await t.test('it says when it can be', () =>
      assert.equal(review.state().message, 'The review opens when this game has ended: finish it or resign first.'),
    );
    await t.test('no review runs', () => assert.equal(review.state().progress, null));
  });

for (const [what, running, want] of [
  ['the positions', { done: 3, total: 9 }, { done: 3, total: 9, text: 'Reviewing: 3 of 9 positions' }],
  [
    "a mark's check",
    { done: 9, total: 9, checking: { done: 1, total: 2, san: 'Nbd7', bestSan: 'Kd8', step: 2, steps: 4 } },
    { done: 6, total: 8, text: 'Checking mark 2 of 2: Nbd7 against Kd8, a deeper look (3 of 4)' },
  ],
])
  test(`the progress line says ${what}`, () => assert.deepEqual(progressOf(running), want));

test('a review runs, then shows its result', async (t) => {
  const { page, review } = reviewing(ended([E4]));
  const started = page.click('review-start');
  await t.test('its progress shows while it runs', () => assert.equal(review.state().progress.total, 2));
  await started;
  await t.test('it says what it did', () =>
    assert.match(review.state().message, /^Reviewed 1 half-move in [\d.]+ s\.$/),
  );
  await t.test('the progress is gone', () => assert.equal(review.state().progress, null));
  await t.test('the result shows', () => assert.notEqual(review.state().result, null));
});
