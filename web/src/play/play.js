// Playing against the engine: new games (from the initial position, the
// analysis position or a FEN), the engine's turns, the clock, take back,
// resign, the result and the rematch.
//
// What it is given: $ (the page's elements: the form's fields are read here
// and the buttons' clicks wired here), the scheduler, the game model
// (state, shown()), a view (changed(), render(), renderPlayers(), save(),
// say(text, warn), reveal()), setMode(mode) and engineReady(). What it
// produces: state(), the Play panel's state as playState() below makes it,
// which view.js draws (play/play-panel.js); it draws nothing itself.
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
import {
  chess960Fen,
  fullFen,
  gameEnd,
  needsChess960,
  other,
  randomChess960,
  sideToMove,
  START_FEN,
  uciMove,
} from '../chess/rules.js';
import { now } from '../chess/time.js';
import { FULL_STRENGTH, levelOf, levelSearch, strengthOf } from './level-picker.js';
import { positionCommand, PRIORITY } from '../engine/scheduler.js';
import { parseInfo, whiteScore } from '../engine/uci-info.js';

// The Play panel's state: what is said under the form, the end banner, what
// the buttons allow, and which start fields the form shows. s is the page's
// state; message and resignAsked are the panel's own; listed(tc) tells a
// time control the menu offers from a custom one.
//   playState(s, { message, resignAsked, listed }) -> { message, resultShown,
//     resultText, canTakeBack, canResign, resignAsked, customClock, fenField, chess960Field }
export function playState(s, { message, resignAsked, listed }) {
  const game = s.game;
  const inPlay = s.mode === 'play';
  const canResign = inPlay && isLive(game) && game.tip !== 0;
  return {
    message,
    resultShown: inPlay && Boolean(game.result),
    resultText: game.result ? `${game.result.result} · ${game.result.text}` : null,
    canTakeBack: inPlay && game.tip !== 0,
    canResign,
    resignAsked: resignAsked && canResign, // a game that ended or left the screen asks again
    customClock: !listed(s.timeControl),
    fenField: s.startFrom === 'fen',
    chess960Field: s.startFrom === 'chess960',
  };
}

export function createPlay({ $, scheduler, model, view, setMode, engineReady }) {
  let thinking = null; // { search, game } while the engine thinks on its move
  let playEval = null; // the engine's own score of the game, White's view
  let message = ''; // what the panel says about the last new game asked for
  let resignAsked = false; // Resign asks once: a stray click does not end the game

  const tell = (text) => {
    message = text;
    view.render();
  };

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

  function pickSide() {
    const side = model.state.side;
    return side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : side;
  }

  // "New game" with the form's choices; a FEN is set up by the engine first.
  async function startFromForm() {
    const from = model.state.startFrom;
    let fen = START_FEN;
    let chess960 = false;
    if (from === 'analysis') {
      const shown = model.state.source === 'board' && model.state.board ? model.state.board : model.state.game;
      fen = shown.tree.get(shown.view).fen;
      chess960 = shown.tree.rules.chess960;
    } else if (from === 'chess960') {
      const typed = $('start-960').value.trim();
      const number = typed === '' ? randomChess960() : Number(typed);
      if (!/^\d{0,3}$/.test(typed) || number > 959) {
        tell('A Chess960 start is numbered 0 to 959 (518 is the usual one); leave it empty for a random one.');
        return;
      }
      fen = chess960Fen(number);
      chess960 = true;
      message = `Chess960 start position ${number}: castle by putting the king on its rook.`;
    } else if (from === 'fen') {
      const typed = $('start-fen').value.trim();
      const held = await scheduler
        .position(typed, [], { chess960: needsChess960(fullFen(typed)) })
        .catch((e) => ({ fen: null, notes: [e.message] }));
      const refusal = held.notes.find((n) => n.startsWith('fen refused'));
      if (refusal || !held.fen) {
        tell(`The engine refused this FEN: ${refusal ?? held.notes.join('; ')}`);
        return;
      }
      fen = fullFen(held.fen, typed);
      chess960 = needsChess960(fen);
      message = held.notes.length > 0 ? `The engine says: ${held.notes.join('; ')}` : '';
    }
    if (gameEnd([fen])) {
      tell('The game is already over in that position: choose another one.');
      return;
    }
    if (from !== 'fen' && from !== 'chess960') message = '';
    startGame(fen, pickSide(), { chess960 });
  }

  function cancelThinking() {
    if (thinking) thinking.search.cancel();
    thinking = null;
  }

  // Starts the engine's turn when it is its move in a game going on, at the
  // game's level, on its clock or its time a move.
  function resume() {
    const game = model.state.game;
    if (!engineReady() || thinking || !isLive(game) || toMove(game) !== engineColor(game)) return;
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
    thinking = { search, game };
    view.render();
    search.done
      .catch(() => null)
      .then((best) => {
        if (thinking?.search !== search) return;
        thinking = null;
        if (scheduler.failed) {
          view.render();
          return;
        }
        if (!best || game !== model.state.game || !isLive(game)) return;
        // The engine's turn ends now, whatever the page is showing.
        const at = now();
        const move = uciMove(tip.fen, best, rules);
        if (!move) {
          view.say(`Ostrel sent a move that is not legal here: ${best}.`, true);
          view.render();
          return;
        }
        if (score) playEval = whiteScore(score, side);
        playGameMove(game, move, at, { thinkMs: Math.round(performance.now() - started) });
        view.changed();
      });
  }

  function userMove(move) {
    const game = model.state.game;
    playGameMove(game, move, now());
    view.changed();
    resume();
  }

  function doTakeBack() {
    const game = model.state.game;
    if (model.state.mode !== 'play') return;
    const wasThinking = thinking;
    cancelThinking();
    if (!takeBack(game, now())) {
      if (wasThinking) resume();
      return;
    }
    view.say(null);
    view.changed();
  }

  // The clock: shown ten times a second; a flag that falls ends the game.
  const ticking = setInterval(() => {
    const game = model.state.game;
    if (!game?.clock || !isLive(game)) return;
    if (checkFlag(game, now())) {
      cancelThinking();
      view.changed();
    } else if (model.state.mode === 'play') view.renderPlayers();
  }, 100);
  ticking.unref?.(); // under node's tests the clock keeps nothing running

  $('new-game').addEventListener('click', startFromForm);
  $('take-back').addEventListener('click', doTakeBack);
  $('resign').addEventListener('click', () => {
    if (!isLive(model.state.game)) return;
    resignAsked = true;
    view.render();
    $('resign-cancel').focus();
  });
  $('resign-cancel').addEventListener('click', () => {
    resignAsked = false;
    view.render();
    $('resign').focus();
  });
  $('resign-confirm').addEventListener('click', () => {
    const game = model.state.game;
    resignAsked = false;
    if (!isLive(game)) return;
    cancelThinking();
    resign(game, now());
    view.changed();
  });
  $('rematch').addEventListener('click', () => {
    const game = model.state.game;
    model.state.timeControl = game.timeControl.text;
    fillForm();
    startGame(game.tree.root.fen, other(game.userColor), game.tree.rules);
  });
  $('result-analyse').addEventListener('click', () => setMode('analyse'));
  // A clock of the player's own: base in minutes, increment in seconds.
  const customClock = () => {
    const base = Math.max(0.25, Math.min(180, Number($('tc-base').value) || 3));
    const inc = Math.max(0, Math.min(60, Math.round(Number($('tc-inc').value) || 0)));
    return `clock ${Math.round(base * 60000)} ${inc * 1000}`;
  };
  const isListed = (tc) => [...$('time-control').options].some((o) => o.value === tc);
  $('time-control').addEventListener('change', (e) => {
    model.state.timeControl = e.target.value === 'custom' ? customClock() : e.target.value;
    fillForm();
    view.save();
    view.render();
  });
  for (const id of ['tc-base', 'tc-inc']) {
    $(id).addEventListener('change', () => {
      model.state.timeControl = customClock();
      view.save();
    });
  }
  for (const [id, key] of [
    ['side', 'side'],
    ['start-from', 'startFrom'],
  ]) {
    $(id).addEventListener('change', (e) => {
      model.state[key] = e.target.value;
      fillForm();
      view.save();
      view.render();
    });
  }

  // The form's fields from the choices kept (at the start and on a change);
  // which of them show is the panel's state.
  function fillForm() {
    const s = model.state;
    $('side').value = s.side;
    const custom = !isListed(s.timeControl);
    $('time-control').value = custom ? 'custom' : s.timeControl;
    if (custom) {
      const tc = readTimeControl(s.timeControl);
      $('tc-base').value = String(tc.baseMs / 60000);
      $('tc-inc').value = String(tc.incMs / 1000);
    }
    $('start-from').value = s.startFrom;
  }

  function state() {
    const shown = playState(model.state, { message, resignAsked, listed: isListed });
    resignAsked = shown.resignAsked;
    return shown;
  }

  return {
    thinking: () => thinking !== null,
    resume,
    score: () => playEval,
    userMove,
    state,
    fillForm,
    takeBack: doTakeBack,
    newGame: startFromForm,
    // A game from a position already checked by the engine (the board editor's), the side as the form says.
    playFrom: (fen) => {
      message = '';
      startGame(fen, pickSide());
    },
    freshGame: () => {
      model.state.game = newGame({ userColor: 'w', timeControl: readTimeControl(model.state.timeControl), now: now() });
    },
  };
}
