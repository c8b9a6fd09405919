// The page: one game against the engine, walked through in Play and
// Analyse, with the engine's view beside the board. This file only wires
// the modules together: each gets what it uses, and none reaches another.
import '@lichess-org/chessground/assets/chessground.base.css';
import '@lichess-org/chessground/assets/chessground.brown.css';
import '@lichess-org/chessground/assets/chessground.cburnett.css';
import '../style.css';
import { createAnalysis } from './analysis/analysis.js';
import { createOpeningLine } from './chess/openings.js';
import { createEditor } from './editor/editor.js';
import { createEditorBoard } from './editor/editor-board.js';
import { openEngine, startHosting } from './engine/hosting.js';
import { createPageEngine } from './engine/page-engine.js';
import { createApp } from './page/app.js';
import { boardButtons, pageKeys } from './page/keys.js';
import { modeButtons } from './page/modes.js';
import { createLink } from './page/link.js';
import { createMoves } from './page/moves.js';
import { pageOption, parseOption } from './page/settings.js';
import { createLevelPicker } from './play/level-picker.js';
import { createPlay } from './play/play.js';
import { createReview } from './review/review-view.js';
import { createBoard } from './view/board-view.js';
import { createChrome } from './view/chrome.js';
import { pgnButtons } from './view/pgn-box.js';
import { buildOptions, pageSettings, resetOptions } from './view/settings-form.js';
import { moveSounder, soundSwitch } from './view/sound-switch.js';
import { createSounds } from './view/sounds.js';
import { createView } from './view/view.js';

const $ = (id) => document.getElementById(id);
const app = createApp($);
const chrome = createChrome($);
const engine = createPageEngine({ onFail: engineFailed });
const scheduler = engine.scheduler;
const parts = {}; // the board and the controllers, for the player's moves
const render = () => {
  view.render();
  openingLine.render();
};
const moves = createMoves({ app, scheduler, parts, render });
const board = createBoard($('board'), $('promotion'), moves.onBoardMove);
const link = createLink({ app, openShared: (shared) => analysis.openShared(shared), render });
const sound = moveSounder(soundSwitch($('sound'), createSounds()), app);

app.changed = () => {
  render();
  sound();
  app.save();
  analysis.refresh();
  link.showInUrl();
};
modeButtons(app, { render, resume: () => play.resume() });

// The view draws from the model, the engine's state and each panel's own
// figures (the controllers, made below); it reaches no controller else.
let editor = null; // made once the game is restored, below
const view = createView({
  $,
  board,
  model: { state: app.state, shown: app.shown, node: app.node, mayMove: () => moves.userMayMove() },
  page: () => ({ ready: app.engineReady, failed: app.noEngine, mode: app.hosting?.mode, message: app.message }),
  panels: {
    play: { state: () => play.state(), score: () => play.score(), thinking: () => play.thinking() },
    levels: { state: () => picker.state() },
    editor: { state: () => editor?.state() ?? null },
    analysis: {
      state: () => analysis.state(),
      score: () => analysis.score(),
      arrows: () => analysis.arrows(),
      playLine: (moves) => analysis.playLine(moves),
      pickGame: (i) => analysis.pickGame(i),
    },
    review: {
      state: () => review.state(),
      learnState: () => review.learnState(),
      marks: () => review.marks(),
      arrows: () => review.arrows(),
      puzzle: () => review.puzzle(),
    },
  },
  go: (id) => app.go(id),
});
// The opening's name over the move list, for the position shown.
const openingLine = createOpeningLine($('opening'), () =>
  app
    .shown()
    .tree.path(app.shown().view)
    .map((n) => n.fen),
);

// Each controller gets what it uses: the scheduler, the game model and the
// view's callbacks; none reaches another.
const model = { state: app.state, shown: app.shown, node: app.node };
const engineReady = () => app.engineReady;
const viewFns = {
  changed: () => app.changed(),
  render: () => render(),
  renderEngine: () => view.renderEngine(),
  renderPlayers: () => view.renderPlayers(),
  say: app.say,
  save: () => app.save(),
  reveal: () => board.reveal(),
  go: (id) => app.go(id),
};
const setMode = (mode) => app.setMode(mode);
const play = createPlay({ $, scheduler, model, view: viewFns, setMode, engineReady });
const analysis = createAnalysis({ $, scheduler, model, view: viewFns, setMode, engineReady });
const review = createReview({ $, scheduler, model, view: viewFns, engineReady });
const picker = createLevelPicker({ $, model, view: viewFns });
Object.assign(parts, { board, play, analysis, review });
$('play-here').addEventListener('click', () => {
  app.state.startFrom = 'analysis';
  play.fillForm();
  play.newGame();
});

const { walk, flip } = boardButtons(app);
pageKeys(app, walk, {
  n: () => play.newGame(),
  t: () => play.takeBack(),
  u: () => analysis.undo(),
  f: flip,
  a: () => analysis.toggle(),
  m: () => $('move-input').focus(),
});
pageSettings($, { settings: () => app.state.settings, changed: () => app.changed() });
const sendOption = (line) => scheduler.post(line);
$('options-defaults').addEventListener('click', () =>
  resetOptions($('options'), app.state.settings.options, sendOption, () => app.save()),
);
pgnButtons($, app.say, render);
addEventListener('pagehide', () => app.save());
document.addEventListener('visibilitychange', () => document.hidden && app.save());

if (!app.restore()) play.freshGame();
play.fillForm();
picker.fill();
// The board editor, on the position it was left with.
editor = createEditor({
  $,
  board: createEditorBoard($, (placed) => editor.placed(placed)),
  scheduler,
  model,
  view: viewFns,
  setMode,
  engineReady,
  play: (fen) => play.playFrom(fen),
  analyse: (fen) => analysis.openShared({ fen }),
});
$('no-script').hidden = true; // the bundle runs
render();

// The engine's mode (shared memory, or messages where the host gives none)
// is settled first; on a host without the isolation headers that may mean
// one reload.
startHosting({ onStatus: chrome.status })
  .then((hosting) => {
    app.hosting = hosting;
    chrome.mode(hosting);
    render();
    engine.start(openEngine(hosting.mode), { failed: noEngine, options: showOptions, ready: engineReadyNow });
  })
  .catch(noEngine);

function showOptions(lines) {
  const options = lines.map(parseOption).filter(pageOption);
  buildOptions($('options'), options, app.state.settings.options, sendOption, () => app.save());
}

function engineReadyNow() {
  app.engineReady = true;
  chrome.status('engine ready');
  app.changed();
  play.resume();
  link.open();
  openingLine.load(); // after the engine: the first load stays small
}

// Without workers or WebAssembly there is no engine at all: the board stays
// for looking at games, and the page says why nothing answers.
function noEngine(e) {
  console.info(`the engine cannot start: ${e.message}`);
  scheduler.fail(e);
  chrome.cannotStart(e);
}

// An engine that stops after its start: what waited for it is dropped, and
// the page says so and what to do.
function engineFailed(e) {
  console.info(`the engine stopped: ${e.message}`);
  app.noEngine = true;
  app.engineReady = false;
  chrome.stopped(e);
  render();
}
