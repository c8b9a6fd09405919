// The page: one game against the engine, walked through in Play and
// Analyse, with the engine's view beside the board. This file wires the
// modules together and draws the page from its state.
import '@lichess-org/chessground/assets/chessground.base.css';
import '@lichess-org/chessground/assets/chessground.brown.css';
import '@lichess-org/chessground/assets/chessground.cburnett.css';
import '../style.css';
import { createAnalysis } from './analysis/analysis.js';
import { createBoard } from './view/board-view.js';
import { createEditor } from './editor/editor.js';
import { isLive, isLiveClockGame, restoreGame, storeGame, toMove } from './chess/game.js';
import { GameTree } from './chess/game-tree.js';
import { openEngine, startHosting } from './engine/hosting.js';
import { parseMoveText } from './chess/move-text.js';
import { createLevelPicker } from './play/level-picker.js';
import { createPlay } from './play/play.js';
import { createOpeningLine } from './chess/openings.js';
import { createReview } from './review/review-view.js';
import { createScheduler } from './engine/scheduler.js';
import { findMove, positionKey, sideToMove } from './chess/rules.js';
import { readFragment, sharedOf, shareFragment } from './page/share.js';
import { exportPgn } from './chess/pgn.js';
import { buildOptions, pageOption, parseOption, resetOptions } from './page/settings.js';
import { createSounds, soundFor } from './view/sounds.js';
import * as storage from './page/storage.js';
import { now } from './chess/time.js';
import { createView } from './view/view.js';

const $ = (id) => document.getElementById(id);

// The engine's line channel comes once the hosting mode is settled; the
// scheduler is there from the start, and what it sends waits till then.
const link = { transport: null, early: [], sink: null };
const scheduler = createScheduler(
  {
    send: (line) => (link.transport ? link.transport.send(line) : link.early.push(line)),
    onLine: (fn) => (link.sink = fn),
  },
  { onFail: engineFailed },
);

const app = {
  $,
  engineReady: false,
  hosting: null, // { mode, note } from hosting.js
  noEngine: false, // the engine could not start, or has stopped
  checking: false, // a move is being checked with the engine
  message: null, // { text, warn }: said until the next action
  state: {
    mode: 'play',
    game: null,
    board: null,
    source: 'game',
    orientation: 'w',
    analysing: true,
    settings: { showEvalInPlay: false, options: {} },
    side: 'w',
    timeControl: 'movetime 2000',
    startFrom: 'start',
    strength: 'full',
    personality: 'balanced',
  },
};

// The record the mode shows: the game, or in Analyse the board set up or imported.
app.shown = () =>
  app.state.mode !== 'play' && app.state.source === 'board' && app.state.board ? app.state.board : app.state.game;
app.node = () => app.shown().tree.get(app.shown().view);
app.say = (text, warn = false) => {
  app.message = text ? { text, warn } : null;
};

app.save = () => {
  const s = app.state;
  storage.save({
    ...s,
    game: storeGame(s.game, now()),
    board: s.board ? { ...s.board, tree: s.board.tree.toJSON() } : null,
  });
};

function restore() {
  const saved = storage.load();
  try {
    if (saved.game) {
      Object.assign(app.state, saved, {
        game: restoreGame(saved.game, now()),
        board: saved.board ? { ...saved.board, tree: GameTree.fromJSON(saved.board.tree) } : null,
      });
      return true;
    }
  } catch (e) {
    console.info(`the stored game could not be read: ${e.message}`);
  }
  return false;
}

// --- Moves by the player ----------------------------------------------------------

app.userMayMove = () => {
  const { mode, game } = app.state;
  if (!app.engineReady || app.checking) return false;
  if (mode === 'analyse') return true;
  return (
    mode === 'play' && isLive(game) && game.view === game.tip && toMove(game) === game.userColor && !play.thinking()
  );
};

// A premove that reaches the last rank becomes a queen: it is played the
// moment the reply is on, with no time to ask.
async function onBoardMove(from, to, { premove = false } = {}) {
  const puzzle = review.puzzle(); // learning from the mistakes: a try, not a move of the game
  const fen = puzzle ? puzzle.fen : app.node().fen;
  const rules = app.shown().tree.rules; // Chess960 castling or not
  let move = (puzzle ? puzzle.dests : app.userMayMove()) ? findMove(fen, from, to, undefined, rules) : null;
  if (move?.promotion) {
    const piece = app.state.settings.autoQueen || premove ? 'q' : await board.choosePromotion(sideToMove(fen));
    move = piece ? findMove(fen, from, to, piece, rules) : null;
  }
  if (!move || puzzle) board.redraw();
  if (!move) render();
  else if (puzzle) {
    app.say(null);
    review.tryMove(move);
  } else await playMove(move);
}

// The engine is asked first: a move it refuses is never shown as played.
async function playMove(move) {
  const record = app.shown();
  const node = app.node();
  app.checking = true;
  const held = await scheduler
    .position(record.tree.root.fen, [...record.tree.uciMoves(node.id), move.lan], record.tree.rules)
    .catch((e) => ({ fen: null, notes: [e.message] }));
  app.checking = false;
  if (!held.fen || positionKey(held.fen) !== positionKey(move.after)) {
    const said = held.notes.length > 0 ? ` It says: ${held.notes.join('; ')}.` : '';
    app.say(`The engine does not accept ${move.san} in this position, so it was not played.${said}`, true);
    board.redraw();
    render();
    return;
  }
  app.say(null);
  if (app.state.mode === 'play') play.userMove(move);
  else analysis.userMove(record, node, move);
}

// Typed moves are taken one after the other: the one before may still be
// being checked with the engine.
let typed = Promise.resolve();
$('move-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const text = $('move-input').value;
  $('move-input').value = '';
  typed = typed.then(() => typedMove(text)).catch((e) => console.error(`typed move: ${e.message}`));
});

async function typedMove(text) {
  const puzzle = review.puzzle(); // learning from the mistakes: a try, not a move of the game
  if (puzzle) {
    const { move, error } = puzzle.dests
      ? parseMoveText(text, puzzle.fen, app.shown().tree.rules)
      : { error: 'No move is asked for now.' };
    app.say(move ? null : error, !move);
    if (move) review.tryMove(move);
    render();
    return;
  }
  if (!app.userMayMove()) {
    app.say(app.state.mode === 'settings' ? 'Moves are played in Play or Analyse.' : 'Not your move now.', true);
    render();
    return;
  }
  const { move, error } = parseMoveText(text, app.node().fen, app.shown().tree.rules);
  if (error) {
    if (!$('move-input').value) $('move-input').value = text; // to mend it
    app.say(error, true);
    render();
    return;
  }
  await playMove(move);
}

// --- Walking through the moves ------------------------------------------------------

app.go = (id) => {
  const record = app.shown();
  if (!record.tree.get(id) || id === record.view) return;
  record.view = id;
  app.say(null);
  app.changed();
};

const walk = {
  first: () => app.go(0),
  prev: () => app.go(app.node().parent ?? 0),
  next: () => app.node().children.length > 0 && app.go(app.node().children[0]),
  last: () => {
    const record = app.shown();
    app.go(
      app.state.mode === 'play' && record === app.state.game ? record.tip : record.tree.line(record.view).at(-1).id,
    );
  },
};
for (const [name, fn] of Object.entries(walk)) $(`nav-${name}`).addEventListener('click', fn);

function flip() {
  app.state.orientation = app.state.orientation === 'w' ? 'b' : 'w';
  app.changed();
}
$('flip').addEventListener('click', flip);

// --- Modes ------------------------------------------------------------------------

app.setMode = (mode) => {
  const s = app.state;
  if (mode === s.mode) return;
  if (mode === 'analyse' && isLiveClockGame(s.game)) {
    app.say('Analyse opens when this clock game has ended: finish it or resign first.', true);
    render();
    return;
  }
  if (mode === 'analyse' && s.mode === 'play') s.source = 'game'; // Analyse starts from the game as shown
  const game = s.game;
  if (mode === 'play' && !game.tree.path(game.tip).some((n) => n.id === game.view)) game.view = game.tip; // off a side line
  s.mode = mode;
  app.say(null);
  app.changed();
  if (mode === 'play') play.resume();
};
for (const m of ['play', 'analyse', 'settings']) $(`mode-${m}`).addEventListener('click', () => app.setMode(m));

// --- Drawing the page ---------------------------------------------------------------

const board = createBoard($('board'), $('promotion'), onBoardMove);

app.changed = () => {
  render();
  sound();
  app.save();
  analysis.refresh();
  showInUrl();
};

// --- The link: the URL's fragment holds what Analyse shows -------------------------

const fragmentShown = () => {
  const record = app.shown();
  return shareFragment(sharedOf(record.tree, record.view, exportPgn(record.tree, record.headers)));
};

// In Analyse the address follows the position or game shown, so it can be
// copied from the address bar too; a game being played is no link's.
let linkPending = Boolean(readFragment(location.hash)); // a link is opened once the engine is ready
function showInUrl() {
  if (linkPending) return;
  const mode = app.state.mode;
  const wanted = mode === 'analyse' ? fragmentShown() : mode === 'play' ? '' : null;
  if (wanted === null || wanted === location.hash || (wanted === '' && !location.hash)) return;
  history.replaceState(null, '', `${location.pathname}${location.search}${wanted}`);
}

// A link opened (or its fragment changed): its position or game in Analyse,
// unless that is what is shown already (a reload).
async function openLink() {
  const shared = readFragment(location.hash);
  if (!app.engineReady) return;
  linkPending = false;
  if (!shared || (app.state.mode === 'analyse' && shareFragment(shared) === fragmentShown())) return;
  const opened = await analysis.openShared(shared);
  if (!opened && app.state.mode === 'analyse')
    app.say('The link’s position or game could not be opened (see below).', true);
  render();
}
addEventListener('hashchange', () => {
  linkPending = true;
  openLink();
});

// The skip link focuses the move box without touching the address (which
// holds the position shown).
$('skip-to-move').addEventListener('click', (e) => {
  e.preventDefault();
  $('move-input').focus();
});

$('copy-link').addEventListener('click', async () => {
  const fragment = fragmentShown();
  history.replaceState(null, '', `${location.pathname}${location.search}${fragment}`);
  const url = `${location.origin}${location.pathname}${location.search}${fragment}`;
  try {
    await navigator.clipboard.writeText(url);
    app.say('The link is on the clipboard: it opens this position in Analyse, with no server.');
  } catch {
    app.say('The link is in the address bar: copy it from there.');
  }
  render();
});

// The view draws from the model, the engine's state and each panel's own
// figures (the controllers, made below); it reaches no controller else.
let editor = null; // made once the game is restored, below
const view = createView({
  $,
  board,
  model: { state: app.state, shown: app.shown, node: app.node, mayMove: () => app.userMayMove() },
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
const render = () => {
  view.render();
  openingLine.render();
};

// --- Sounds ------------------------------------------------------------------------

// A move onto the board gets its sound (a capture, a check, the game's end),
// whether played or stepped through; a game ended by resigning or the clock
// gets the end's.
const sounds = createSounds();
let heard = { record: null, id: null, game: null, result: null };
function sound() {
  const record = app.shown();
  const node = app.node();
  const game = app.state.game;
  const ended = Boolean(game.result) && !heard.result && heard.game === game;
  // Sound may start only after the player has clicked or pressed a key.
  const allowed = !navigator.userActivation || navigator.userActivation.hasBeenActive;
  if (allowed && record === heard.record && node.parent === heard.id && node.san)
    sounds.play(soundFor(node.san, ended));
  else if (allowed && ended) sounds.play('end');
  heard = { record, id: node.id, game, result: game.result };
}
function showSound() {
  $('sound').textContent = sounds.muted ? 'Sound off' : 'Sound on';
  $('sound').setAttribute('aria-pressed', String(!sounds.muted));
}
$('sound').addEventListener('click', () => {
  sounds.setMuted(!sounds.muted);
  showSound();
});
showSound();

// --- Settings, PGN, keys ------------------------------------------------------------

$('show-eval-play').addEventListener('change', (e) => {
  app.state.settings.showEvalInPlay = e.target.checked;
  app.changed();
});
// The look of the board and the page, kept with the other settings.
for (const [id, key, read] of [
  ['auto-queen', 'autoQueen', (e) => e.checked],
  ['premoves', 'premoves', (e) => e.checked],
  ['coordinates', 'coordinates', (e) => e.checked],
  ['board-look', 'boardLook', (e) => e.value],
  ['page-theme', 'theme', (e) => e.value],
]) {
  $(id).addEventListener('change', (e) => {
    app.state.settings[key] = read(e.target);
    app.changed();
  });
}
$('options-defaults').addEventListener('click', () =>
  resetOptions(
    $('options'),
    app.state.settings.options,
    (l) => scheduler.post(l),
    () => app.save(),
  ),
);

$('copy-pgn').addEventListener('click', async () => {
  $('pgn').select();
  try {
    await navigator.clipboard.writeText($('pgn').value);
    app.say('The PGN is on the clipboard.');
  } catch {
    app.say('The PGN is selected: copy it with Ctrl+C.');
  }
  render();
});
$('download-pgn').addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([$('pgn').value], { type: 'application/x-chess-pgn' }));
  link.download = 'ostrel-game.pgn';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

document.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.target.closest('input, textarea, select')) return;
  if (app.state.mode === 'editor') return; // the game's keys would act on a game not shown
  const actions = {
    arrowleft: walk.prev,
    arrowright: walk.next,
    home: walk.first,
    end: walk.last,
    n: () => play.newGame(),
    t: () => play.takeBack(),
    u: () => analysis.undo(),
    f: flip,
    a: () => analysis.toggle(),
    m: () => $('move-input').focus(),
  };
  const action = actions[event.key.toLowerCase()];
  if (action) {
    event.preventDefault();
    action();
  }
});
addEventListener('pagehide', () => app.save());
document.addEventListener('visibilitychange', () => document.hidden && app.save());

// --- Start ------------------------------------------------------------------------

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
$('play-here').addEventListener('click', () => {
  app.state.startFrom = 'analysis';
  play.fillForm();
  play.newGame();
});
const picker = createLevelPicker({ $, model, view: viewFns });

const restored = restore();
if (!restored) play.freshGame();
play.fillForm();
picker.fill();
// The board editor, on the position it was left with.
editor = createEditor({
  $,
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
startHosting({ onStatus: (text) => ($('engine-state').textContent = text) })
  .then((hosting) => {
    app.hosting = hosting;
    const label = $('engine-mode');
    label.textContent = hosting.mode === 'shared' ? 'shared memory' : 'message mode';
    label.title = hosting.note;
    label.hidden = false;
    if (hosting.mode === 'messages') showNotice(hosting.note, 'info');
    render();
    startEngine(openEngine(hosting.mode));
  })
  .catch(noEngine);

function showNotice(text, kind) {
  const notice = $('notice');
  notice.textContent = text;
  notice.classList.toggle('info', kind === 'info');
  notice.hidden = false;
}

// Without workers or WebAssembly there is no engine at all: the board stays
// for looking at games, and the page says why nothing answers.
function noEngine(e) {
  console.info(`the engine cannot start: ${e.message}`);
  scheduler.fail(e);
  showNotice(
    `The engine cannot start (${e.message}). Reload the page to try again; if it still fails, try another ` +
      'browser. The board still shows and walks through games.',
  );
}

// An engine that stops after its start: what waited for it is dropped, and
// the page says so and what to do.
function engineFailed(e) {
  console.info(`the engine stopped: ${e.message}`);
  app.noEngine = true;
  app.engineReady = false;
  if ($('notice').hidden || $('notice').classList.contains('info')) {
    showNotice(`The engine stopped (${e.message}). Reload the page to start it again: the game is kept.`);
  }
  $('engine-state').textContent = 'no engine';
  render();
}

function startEngine(transport) {
  link.transport = transport;
  transport.listen((line) => link.sink?.(line));
  transport.onFail((e) => scheduler.fail(e));
  for (const line of link.early.splice(0)) transport.send(line);
  transport.started.catch(noEngine);
  const options = [];
  const unlisten = scheduler.onLine((line) => {
    const option = parseOption(line);
    if (pageOption(option)) options.push(option);
    if (line !== 'uciok') return;
    unlisten();
    buildOptions(
      $('options'),
      options,
      app.state.settings.options,
      (l) => scheduler.post(l),
      () => app.save(),
    );
    scheduler.post('ucinewgame');
    scheduler.ready().then(
      () => {
        app.engineReady = true;
        $('engine-state').textContent = 'engine ready';
        app.changed();
        play.resume();
        openLink();
        openingLine.load(); // after the engine: the first load stays small
      },
      () => {},
    );
  });
  scheduler.send('uci');
}
