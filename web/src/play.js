// Playing against the engine: new games (from the initial position, the
// analysis position or a FEN), the engine's turns, the clock, take back,
// resign, the result and the rematch.
import {
  checkFlag, engineColor, isLive, newGame, playGameMove, readTimeControl, resign, takeBack, tipNode, toMove,
} from './game.js';
import { fullFen, gameEnd, other, sideToMove, START_FEN, uciMove } from './rules.js';
import { now } from './time.js';
import { engineClient } from './engine-client.js';
import { FULL_STRENGTH, timeLimit } from './level-picker.js';
import { createLevelPlayer } from './levels/player.js';
import { personalityCommands } from './levels/personality.js';
import { PRIORITY } from './scheduler.js';
import { whiteScore } from './uci-info.js';

// What it is given: $ (the page's elements), the scheduler, the game model
// (state, shown()), a view (changed(), render(), renderPlayers(), save(), say(text,
// warn), reveal()), setMode(mode) and engineReady().
export function createPlay({ $, scheduler, model, view, setMode, engineReady }) {
  let thinking = null;  // { search, game } while the engine thinks on its move
  let playEval = null;  // the engine's own score of the game, White's view

  function startGame(fen, userColor) {
    cancelThinking();
    const s = model.state;
    s.game = newGame({ fen, userColor, timeControl: readTimeControl(s.timeControl), now: now() });
    // The level and style are the game's own: a change in the form counts from the next game.
    Object.assign(s.game, { level: s.level, personality: s.personality, seed: Math.floor(Math.random() * 2 ** 31) });
    if (s.level !== FULL_STRENGTH) s.game.headers[userColor === 'w' ? 'Black' : 'White'] = `Ostrel level ${s.level}`;
    s.orientation = userColor;
    s.source = 'game';
    playEval = null;
    scheduler.post('ucinewgame', PRIORITY.move);
    view.say(null);
    $('result').hidden = true;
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
    if (from === 'analysis') {
      const shown = model.state.source === 'board' && model.state.board ? model.state.board : model.state.game;
      fen = shown.tree.get(shown.view).fen;
    } else if (from === 'fen') {
      const typed = $('start-fen').value.trim();
      const held = await scheduler.position(typed).catch((e) => ({ fen: null, notes: [e.message] }));
      const refusal = held.notes.find((n) => n.startsWith('fen refused'));
      if (refusal || !held.fen) {
        $('play-message').textContent = `The engine refused this FEN: ${refusal ?? held.notes.join('; ')}`;
        return;
      }
      fen = fullFen(held.fen, typed);
      $('play-message').textContent = held.notes.length > 0 ? `The engine says: ${held.notes.join('; ')}` : '';
    }
    if (gameEnd([fen])) {
      $('play-message').textContent = 'The game is already over in that position: choose another one.';
      return;
    }
    if (from !== 'fen') $('play-message').textContent = '';
    startGame(fen, pickSide());
  }

  function cancelThinking() {
    if (thinking) thinking.search.cancel();
    thinking = null;
  }

  // Starts the engine's turn when it is its move in a game going on. The
  // move comes from the game's level (full strength plays on the clock or
  // the time a move, as chosen).
  function resume() {
    const game = model.state.game;
    if (!engineReady() || thinking || !isLive(game) || toMove(game) !== engineColor(game)) return;
    const tip = tipNode(game);
    const client = engineClient(scheduler, { priority: PRIORITY.move, before: personalityCommands(game.personality ?? 'balanced') });
    const release = scheduler.claim();  // the level's searches follow each other without the analysis between
    const ply = game.tree.path(game.tip).length - 1;
    const player = createLevelPlayer(client, {
      level: game.level ?? FULL_STRENGTH, seed: (game.seed ?? 1) + ply, personality: game.personality ?? 'balanced',
      limit: timeLimit(game, ply),
    });
    const root = game.tree.root.fen;
    const moves = game.tree.uciMoves(game.tip);
    const started = performance.now();
    const search = {
      cancel: () => {
        client.cancel();
        release();
      },
    };
    thinking = { search, game };
    view.render();
    player.chooseMove({ startFen: root === START_FEN ? undefined : root, moves }).then((choice) => {
      player.close();
      release();
      if (thinking?.search !== search) return;
      thinking = null;
      if (scheduler.failed) {
        view.render();
        return;
      }
      if (!choice.move || game !== model.state.game || !isLive(game)) return;
      // The engine's turn ends now, whatever the page is showing.
      const at = now();
      const move = uciMove(tip.fen, choice.move);
      if (!move) {
        view.say(`Ostrel sent a move that is not legal here: ${choice.move}.`, true);
        view.render();
        return;
      }
      const scored = choice.candidates.find((c) => c.move === choice.move);
      if (scored) playEval = whiteScore(scored.score, sideToMove(tip.fen));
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
  setInterval(() => {
    const game = model.state.game;
    if (!game?.clock || !isLive(game)) return;
    if (checkFlag(game, now())) {
      cancelThinking();
      view.changed();
    } else if (model.state.mode === 'play') view.renderPlayers();
  }, 100);

  $('new-game').addEventListener('click', startFromForm);
  $('take-back').addEventListener('click', doTakeBack);
  // Resigning asks once: a stray click does not end the game.
  let resignAsked = false;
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
    startGame(game.tree.root.fen, other(game.userColor));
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
  });
  for (const id of ['tc-base', 'tc-inc']) {
    $(id).addEventListener('change', () => {
      model.state.timeControl = customClock();
      view.save();
    });
  }
  for (const [id, key] of [['side', 'side'], ['start-from', 'startFrom']]) {
    $(id).addEventListener('change', (e) => {
      model.state[key] = e.target.value;
      fillForm();
      view.save();
    });
  }

  function fillForm() {
    const s = model.state;
    $('side').value = s.side;
    const custom = !isListed(s.timeControl);
    $('time-control').value = custom ? 'custom' : s.timeControl;
    $('custom-clock').hidden = !custom;
    if (custom) {
      const tc = readTimeControl(s.timeControl);
      $('tc-base').value = String(tc.baseMs / 60000);
      $('tc-inc').value = String(tc.incMs / 1000);
    }
    $('start-from').value = s.startFrom;
    $('start-fen').hidden = s.startFrom !== 'fen';
  }

  function render() {
    const s = model.state;
    const game = s.game;
    const inPlay = s.mode === 'play';
    $('result').hidden = !(inPlay && game.result);
    if (game.result) $('result-text').textContent = `${game.result.result} · ${game.result.text}`;
    $('take-back').disabled = !inPlay || game.tip === 0;
    $('resign').disabled = !inPlay || !isLive(game) || game.tip === 0;
    if ($('resign').disabled) resignAsked = false;
    $('resign').hidden = resignAsked;
    $('resign-ask').hidden = !resignAsked;
  }

  return {
    thinking: () => thinking !== null, resume, score: () => playEval, userMove, render, fillForm,
    takeBack: doTakeBack,
    newGame: startFromForm,
    // A game from a position already checked by the engine (the board editor's), the side as the form says.
    playFrom: (fen) => {
      $('play-message').textContent = '';
      startGame(fen, pickSide());
    },
    freshGame: () => {
      model.state.game = newGame({ userColor: 'w', timeControl: readTimeControl(model.state.timeControl), now: now() });
    },
  };
}
