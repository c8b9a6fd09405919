// The engine's move in a game: it is found through the scheduler at the
// game's priority, whatever else the engine was doing; and the Play panel's
// state in the main paths, with a scripted engine and no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { levelSearch, LEVELS } from '../../src/play/level-picker.js';
import { newGame, playGameMove, readTimeControl, resign } from '../../src/chess/game.js';
import { createPlay } from '../../src/play/play.js';
import { playState } from '../../src/play/play-state.js';
import { START_FEN, uciMove } from '../../src/chess/rules.js';
import { createScheduler, PRIORITY } from '../../src/engine/scheduler.js';
import { fakeEngine, tick, until } from './fake-engine.mjs';
import { fakePage } from './fake-page.mjs';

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
    assert.deepEqual(sent.slice(go - 2, go), ['setoption name Skill Level value 0', 'position startpos moves e2e4']),
  );
  await t.test('the style goes with the search', () =>
    assert.ok(sent.slice(0, go).includes('setoption name OwnAttack value 170')),
  );
  await t.test('the limit comes off before the analysis goes on', () =>
    assert.ok(
      sent.indexOf('setoption name Skill Level value 20') < sent.lastIndexOf('go infinite') &&
        sent.indexOf('setoption name Skill Level value 20') > go,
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

// --- The Play panel's state: what the page shows, without a page ------------------

const pageState = (over = {}) => ({
  mode: 'play',
  game: newGame({ userColor: 'w', timeControl: readTimeControl('movetime 50'), now: 0 }),
  board: null,
  source: 'game',
  orientation: 'w',
  settings: { options: {} },
  side: 'w',
  timeControl: 'movetime 50',
  startFrom: 'start',
  strength: 'full',
  personality: 'balanced',
  ...over,
});
const panelOf = (s, own = {}) => playState(s, { message: '', resignAsked: false, listed: () => true, ...own });
const E4 = uciMove(START_FEN, 'e2e4');

function played(...moves) {
  const s = pageState();
  moves.forEach((m, i) => playGameMove(s.game, m, i));
  return s;
}
function resigned() {
  const s = played(E4);
  resign(s.game, 10);
  return s;
}

for (const [what, s, own, want] of [
  ['a new game', pageState(), {}, { canTakeBack: false, canResign: false, resultShown: false }],
  ['a game with a move', played(E4), {}, { canTakeBack: true, canResign: true }],
  ['Resign asked', played(E4), { resignAsked: true }, { resignAsked: true }],
  ['Resign asked in a game over', resigned(), { resignAsked: true }, { resignAsked: false, canResign: false }],
  ['a resigned game', resigned(), {}, { resultShown: true, resultText: '0-1 · White resigned: Black wins.' }],
  ['a resigned game in Analyse', { ...resigned(), mode: 'analyse' }, {}, { resultShown: false, canTakeBack: false }],
  ['a start from a FEN', pageState({ startFrom: 'fen' }), {}, { fenField: true, chess960Field: false }],
  ['a Chess960 start', pageState({ startFrom: 'chess960' }), {}, { fenField: false, chess960Field: true }],
  ['a clock of its own', pageState(), { listed: () => false }, { customClock: true }],
]) {
  test(`the Play panel for ${what}`, async (t) => {
    const shown = panelOf(s, own);
    for (const [key, value] of Object.entries(want))
      await t.test(`${key} is ${value}`, () => assert.equal(shown[key], value));
  });
}

// A Play controller on a scripted engine and a page of stand-in elements.
function playing({ engine = fakeEngine({ best: () => 'e7e5' }), fields = {}, state = {} } = {}) {
  const page = fakePage(fields);
  const s = pageState(state);
  const model = { state: s, shown: () => s.game, node: () => s.game.tree.get(s.game.view) };
  const play = createPlay({
    $: page.$,
    scheduler: createScheduler(engine.conn),
    model,
    view: page.view,
    setMode: (m) => (s.mode = m),
    engineReady: () => true,
  });
  return { page, play, s };
}

test('a FEN the engine refuses starts no game and says why', async (t) => {
  const refused = '8/8/8/8/8/8/8/K6k w - - 0 1';
  const engine = fakeEngine({ notes: (p) => (p.includes(refused) ? ['fen refused: no pieces to play'] : []) });
  const { page, play, s } = playing({
    engine,
    fields: { 'start-fen': { value: refused } },
    state: { startFrom: 'fen' },
  });
  const before = s.game;
  await page.click('new-game');
  await t.test('the panel says the engine refused it', () =>
    assert.equal(play.state().message, 'The engine refused this FEN: fen refused: no pieces to play'),
  );
  await t.test('the game is the one before', () => assert.equal(s.game, before));
});

test('a Chess960 number out of range is explained', async () => {
  const { page, play } = playing({ fields: { 'start-960': { value: '960' } }, state: { startFrom: 'chess960' } });
  await page.click('new-game');
  assert.match(play.state().message, /^A Chess960 start is numbered 0 to 959/);
});

test("a new game as Black gets the engine's first move", async (t) => {
  const engine = fakeEngine({ best: () => 'e2e4' });
  const { page, play, s } = playing({ engine, state: { side: 'b' } });
  await page.click('new-game');
  await t.test('the engine thinks at once', () => assert.equal(play.thinking(), true));
  await until(() => s.game.tip === 1);
  await t.test('its move is played', () => assert.equal(s.game.tree.get(s.game.tip).san, 'e4'));
  await t.test('the panel allows Take back', () => assert.equal(play.state().canTakeBack, true));
  await t.test('the panel says nothing', () => assert.equal(play.state().message, ''));
});

test('Resign asks, then ends the game', async (t) => {
  const { page, play, s } = playing();
  play.userMove(E4);
  await page.click('resign');
  await t.test('the question is shown', () => assert.equal(play.state().resignAsked, true));
  await t.test('the game goes on meanwhile', () => assert.equal(s.game.result, null));
  await page.click('resign-confirm');
  await t.test('the end banner shows', () => assert.equal(play.state().resultShown, true));
  await t.test('it says who won', () => assert.equal(play.state().resultText, '0-1 · White resigned: Black wins.'));
  await t.test('the question is gone', () => assert.equal(play.state().resignAsked, false));
});
