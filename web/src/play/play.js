// Playing against the engine: new games (from the initial position, the
// analysis position or a FEN), the engine's turns, the clock, take back,
// resign, the result and the rematch.
//
// What it is given: $ (the page's elements: the buttons' clicks are wired
// here, the form's fields in play/play-form.js), the scheduler, the game
// model (state, shown()), a view (changed(), render(), renderPlayers(),
// save(), say(text, warn), reveal()), setMode(mode) and engineReady(). What
// it produces: state(), the Play panel's state as play/play-state.js makes
// it, which view.js draws (play/play-panel.js); it draws nothing itself.
import {
  checkFlag,
  engineColor,
  isLive,
  newGame,
  playGameMove,
  readTimeControl,
  resign,
  takeBack,
  tipNode,
  toMove,
} from '../chess/game.js';
import { other, sideToMove, uciMove } from '../chess/rules.js';
import { now } from '../chess/time.js';
import { positionCommand, PRIORITY } from '../engine/scheduler.js';
import { parseInfo, whiteScore } from '../engine/uci-info.js';
import { FULL_STRENGTH, levelOf, levelSearch, strengthOf } from './level-picker.js';
import { createPlayForm, formStart, pickSide } from './play-form.js';
import { playState } from './play-state.js';

export { playState };

export function createPlay({ $, scheduler, model, view, setMode, engineReady }) {
  let thinking = null; // { search, game } while the engine thinks on its move
  let playEval = null; // the engine's own score of the game, White's view
  let message = ''; // what the panel says about the last new game asked for
  let resignAsked = false; // Resign asks once: a stray click does not end the game
  const form = createPlayForm({ $, model, view });

  function startGame(fen, userColor, { chess960 = false } = {}) {
    cancelThinking();
    const s = model.state;
    s.game = newGame({ fen, userColor, timeControl: readTimeControl(s.timeControl), now: now(), chess960 });
    // The level and style are the game's own: a change in the form counts from the next game.
    const level = levelOf(s);
    Object.assign(s.game, { strength: strengthOf(level), personality: s.personality });
    if (level !== FULL_STRENGTH) s.game.headers[userColor === 'w' ? 'Black' : 'White'] = `Ostrel level ${level.level}`;
    s.orientation = userColor;
    s.source = 'game';
    playEval = null;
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

  function cancelThinking() {
    if (thinking) thinking.search.cancel();
    thinking = null;
  }

  // Starts the engine's turn when it is its move in a game going on.
  function resume() {
    const game = model.state.game;
    if (!engineReady() || thinking || !isLive(game) || toMove(game) !== engineColor(game)) return;
    const turn = engineTurn(game, scheduler);
    thinking = { search: turn.search, game };
    view.render();
    turn.done.then((reply) => {
      if (thinking?.search !== turn.search) return;
      thinking = null;
      if (reply.failed) view.render();
      else if (!reply.best || game !== model.state.game || !isLive(game)) return;
      else if (!reply.move) {
        view.say(`Ostrel sent a move that is not legal here: ${reply.best}.`, true);
        view.render();
      } else {
        if (reply.score) playEval = reply.score;
        playGameMove(game, reply.move, reply.at, { thinkMs: reply.thinkMs });
        view.changed();
      }
    });
  }

  function userMove(move) {
    playGameMove(model.state.game, move, now());
    view.changed();
    resume();
  }

  function doTakeBack() {
    if (model.state.mode !== 'play') return;
    const wasThinking = thinking;
    cancelThinking();
    if (!takeBack(model.state.game, now())) {
      if (wasThinking) resume();
      return;
    }
    view.say(null);
    view.changed();
  }

  startClock(model, view, cancelThinking);
  $('new-game').addEventListener('click', startFromForm);
  $('take-back').addEventListener('click', doTakeBack);
  resignButtons($, {
    live: () => isLive(model.state.game),
    ask: (asked) => {
      resignAsked = asked;
      view.render();
    },
    confirm: () => {
      resignAsked = false;
      if (!isLive(model.state.game)) return;
      cancelThinking();
      resign(model.state.game, now());
      view.changed();
    },
  });
  $('rematch').addEventListener('click', () => {
    const game = model.state.game;
    model.state.timeControl = game.timeControl.text;
    form.fill();
    startGame(game.tree.root.fen, other(game.userColor), game.tree.rules);
  });
  $('result-analyse').addEventListener('click', () => setMode('analyse'));

  function state() {
    const shown = playState(model.state, { message, resignAsked, listed: form.listed });
    resignAsked = shown.resignAsked;
    return shown;
  }

  return {
    thinking: () => thinking !== null,
    resume,
    score: () => playEval,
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
    freshGame: () => {
      model.state.game = newGame({ userColor: 'w', timeControl: readTimeControl(model.state.timeControl), now: now() });
    },
  };
}

// The engine's move in the game, at the game's level, on its clock or its
// time a move: { search, done }, done giving { best, move, at, thinkMs,
// score } (best: the engine's word, move: null when it is not legal; at:
// when its turn ended, whatever the page shows; score: its own, White's
// view), { failed } when the engine stopped, or {} for no move.
function engineTurn(game, scheduler) {
  const tip = tipNode(game);
  const side = sideToMove(tip.fen);
  const rules = game.tree.rules; // a Chess960 game puts the engine in its Chess960 mode
  let score = null;
  const search = scheduler.search({
    priority: PRIORITY.move,
    chess960: rules.chess960,
    position: positionCommand(game.tree.root.fen, game.tree.uciMoves(game.tip)),
    ...levelSearch(game, levelOf(game), now()),
    onInfo: (line) => (score = parseInfo(line)?.score ?? score),
  });
  const started = performance.now();
  const done = search.done
    .catch(() => null)
    .then((best) => {
      if (scheduler.failed) return { failed: true };
      if (!best) return {};
      const at = now();
      const move = uciMove(tip.fen, best, rules);
      const thinkMs = Math.round(performance.now() - started);
      return { best, move, at, thinkMs, score: score ? whiteScore(score, side) : null };
    });
  return { search, done };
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

// Resign asks first; Cancel takes the question back.
function resignButtons($, { live, ask, confirm }) {
  $('resign').addEventListener('click', () => {
    if (!live()) return;
    ask(true);
    $('resign-cancel').focus();
  });
  $('resign-cancel').addEventListener('click', () => {
    ask(false);
    $('resign').focus();
  });
  $('resign-confirm').addEventListener('click', confirm);
}
