// Playing against the engine: new games (from the initial position, the
// analysis position or a FEN), the engine's turns, the clock, take back,
// resign, the result and the rematch.
//
// What it is given: $ (the page's elements: the buttons' clicks are wired
// here, the form's fields in play/play-form.js, the engine's turns in
// play/engine-turn.js), the scheduler, the game
// model (state, shown()), a view (changed(), render(), renderPlayers(),
// save(), say(text, warn), reveal()), setMode(mode) and engineReady(). What
// it produces: state(), the Play panel's state as play/play-state.js makes
// it, which view.js draws (play/play-panel.js); it draws nothing itself.
import { checkFlag, isLive, newGame, playGameMove, readTimeControl, resign, takeBack } from '../chess/game.js';
import { other } from '../chess/rules.js';
import { now } from '../chess/time.js';
import { PRIORITY } from '../engine/scheduler.js';
import { createTurns } from './engine-turn.js';
import { FULL_STRENGTH, levelOf, strengthOf } from './level-picker.js';
import { createPlayForm, formStart, pickSide } from './play-form.js';
import { playState } from './play-state.js';

export { playState };

export function createPlay({ $, scheduler, model, view, setMode, engineReady }) {
  let message = ''; // what the panel says about the last new game asked for
  let resignAsked = false; // Resign asks once: a stray click does not end the game
  const form = createPlayForm({ $, model, view });
  const turns = createTurns({ scheduler, model, view, engineReady });
  const { resume } = turns;

  function startGame(fen, userColor, { chess960 = false } = {}) {
    turns.cancel();
    const s = model.state;
    s.game = levelledGame(s, fen, userColor, chess960);
    s.orientation = userColor;
    s.source = 'game';
    turns.newGame();
    scheduler.post('ucinewgame', PRIORITY.move);
    view.say(null);
    if (s.mode !== 'play') setMode('play');
    view.changed();
    view.reveal();
    resume();
  }

  // "New game" with the form's choices.
  async function startFromForm() {
    const start = await formStart($, model.state, scheduler);
    if (start.refused) {
      message = start.refused;
      view.render();
      return;
    }
    message = start.note;
    startGame(start.fen, pickSide(model.state.side), { chess960: start.chess960 });
  }

  function userMove(move) {
    playGameMove(model.state.game, move, now());
    view.changed();
    resume();
  }

  const doTakeBack = () => takeBackMove(model, view, turns);
  startClock(model, view, turns.cancel);
  $('new-game').addEventListener('click', startFromForm);
  $('take-back').addEventListener('click', doTakeBack);
  gameEndButtons($, { model, view, turns, form, setMode, startGame, asked: (on) => (resignAsked = on) });

  function state() {
    const shown = playState(model.state, { message, resignAsked, listed: form.listed });
    resignAsked = shown.resignAsked;
    return shown;
  }

  return {
    thinking: turns.thinking,
    resume,
    score: turns.score,
    userMove,
    state,
    fillForm: form.fill,
    takeBack: doTakeBack,
    newGame: startFromForm,
    // A game from a position already checked by the engine (the board editor's), the side as the form says.
    playFrom: (fen) => {
      message = '';
      startGame(fen, pickSide(model.state.side));
    },
    freshGame: () => (model.state.game = freshGame(model.state)),
  };
}

// The clock: shown ten times a second; a flag that falls ends the game.
function startClock(model, view, cancelThinking) {
  const ticking = setInterval(() => {
    const game = model.state.game;
    if (!game?.clock || !isLive(game)) return;
    if (checkFlag(game, now())) {
      cancelThinking();
      view.changed();
    } else if (model.state.mode === 'play') view.renderPlayers();
  }, 100);
  ticking.unref?.(); // under node's tests the clock keeps nothing running
}

// Take back: the player's last move (and the engine's reply); the engine's
// turn under way is dropped, and starts again when nothing was taken back.
function takeBackMove(model, view, turns) {
  if (model.state.mode !== 'play') return;
  const wasThinking = turns.thinking();
  turns.cancel();
  if (!takeBack(model.state.game, now())) {
    if (wasThinking) turns.resume();
    return;
  }
  view.say(null);
  view.changed();
}

// Resign, which asks first (Cancel takes the question back; asked(on) keeps
// the panel's question), Rematch and Analyse after the end.
function gameEndButtons($, { model, view, turns, form, setMode, startGame, asked }) {
  const ask = (on) => {
    asked(on);
    view.render();
  };
  $('resign').addEventListener('click', () => {
    if (!isLive(model.state.game)) return;
    ask(true);
    $('resign-cancel').focus();
  });
  $('resign-cancel').addEventListener('click', () => {
    ask(false);
    $('resign').focus();
  });
  $('resign-confirm').addEventListener('click', () => {
    asked(false);
    if (!isLive(model.state.game)) return;
    turns.cancel();
    resign(model.state.game, now());
    view.changed();
  });
  $('rematch').addEventListener('click', () => {
    const game = model.state.game;
    model.state.timeControl = game.timeControl.text;
    form.fill();
    startGame(game.tree.root.fen, other(game.userColor), game.tree.rules);
  });
  $('result-analyse').addEventListener('click', () => setMode('analyse'));
}

// The game the page starts with when none is kept: the player has White.
function freshGame(s) {
  return newGame({ userColor: 'w', timeControl: readTimeControl(s.timeControl), now: now() });
}

// A new game from the form's choices kept in s; the level and style are the
// game's own: a change in the form counts from the next game.
function levelledGame(s, fen, userColor, chess960) {
  const game = newGame({ fen, userColor, timeControl: readTimeControl(s.timeControl), now: now(), chess960 });
  const level = levelOf(s);
  Object.assign(game, { strength: strengthOf(level), personality: s.personality });
  if (level !== FULL_STRENGTH) game.headers[userColor === 'w' ? 'Black' : 'White'] = `Ostrel level ${level.level}`;
  return game;
}
