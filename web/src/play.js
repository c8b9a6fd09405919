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
import { styleOptionLines } from './settings.js';
import { whiteScore } from './uci-info.js';

export function createPlay(app) {
  const { $ } = app;
  let thinking = null;  // { search, game } while the engine thinks on its move

  function startGame(fen, userColor) {
    cancelThinking();
    const s = app.state;
    s.game = newGame({ fen, userColor, timeControl: readTimeControl(s.timeControl), now: now() });
    // The level and style are the game's own: a change in the form counts from the next game.
    Object.assign(s.game, { level: s.level, personality: s.personality, seed: Math.floor(Math.random() * 2 ** 31) });
    if (s.level !== FULL_STRENGTH) s.game.headers[userColor === 'w' ? 'Black' : 'White'] = `Ostrel level ${s.level}`;
    s.orientation = userColor;
    s.source = 'game';
    app.playEval = null;
    app.engine?.post('ucinewgame');
    app.say(null);
    $('result').hidden = true;
    if (s.mode !== 'play') app.setMode('play');
    app.changed();
    app.board.reveal();
    resume();
  }

  function pickSide() {
    const side = app.state.side;
    return side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : side;
  }

  // "New game" with the form's choices; a FEN is set up by the engine first.
  async function startFromForm() {
    const from = app.state.startFrom;
    let fen = START_FEN;
    if (from === 'analysis') {
      const shown = app.state.source === 'board' && app.state.board ? app.state.board : app.state.game;
      fen = shown.tree.get(shown.view).fen;
    } else if (from === 'fen') {
      const typed = $('start-fen').value.trim();
      const held = app.engine ? await app.engine.position(typed) : { fen: null, notes: ['no engine'] };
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
    if (thinking) thinking.search.client.cancel();
    thinking = null;
  }

  // Starts the engine's turn when it is its move in a game going on. The
  // move comes from the game's level (full strength plays on the clock or
  // the time a move, as chosen).
  function resume() {
    const game = app.state.game;
    if (!app.engineReady || thinking || !isLive(game) || toMove(game) !== engineColor(game)) return;
    const tip = tipNode(game);
    const client = engineClient(app.engine, {
      before: personalityCommands(game.personality ?? 'balanced'),
      after: () => styleOptionLines(app.state.settings.options),
    });
    const ply = game.tree.path(game.tip).length - 1;
    const player = createLevelPlayer(client, {
      level: game.level ?? FULL_STRENGTH, seed: (game.seed ?? 1) + ply, personality: game.personality ?? 'balanced',
      limit: timeLimit(game, ply),
    });
    const root = game.tree.root.fen;
    const moves = game.tree.uciMoves(game.tip);
    const started = performance.now();
    const search = { client };
    thinking = { search, game };
    app.render();
    player.chooseMove({ startFen: root === START_FEN ? undefined : root, moves }).then((choice) => {
      player.close();
      if (thinking?.search !== search) return;
      thinking = null;
      if (!choice.move || game !== app.state.game || !isLive(game)) {
        app.analysis.refresh();  // it waited for the engine's move
        return;
      }
      // The engine's turn ends now, whatever the page is showing.
      const at = now();
      const move = uciMove(tip.fen, choice.move);
      if (!move) {
        app.say(`Ostrel sent a move that is not legal here: ${choice.move}.`, true);
        app.render();
        app.analysis.refresh();
        return;
      }
      const scored = choice.candidates.find((c) => c.move === choice.move);
      if (scored) app.playEval = whiteScore(scored.score, sideToMove(tip.fen));
      playGameMove(game, move, at, { thinkMs: Math.round(performance.now() - started) });
      app.changed();
    });
  }

  function userMove(move) {
    const game = app.state.game;
    playGameMove(game, move, now());
    app.changed();
    resume();
  }

  function doTakeBack() {
    const game = app.state.game;
    if (app.state.mode !== 'play') return;
    const wasThinking = thinking;
    cancelThinking();
    if (!takeBack(game, now())) {
      if (wasThinking) resume();
      return;
    }
    app.say(null);
    app.changed();
  }

  // The clock: shown ten times a second; a flag that falls ends the game.
  setInterval(() => {
    const game = app.state.game;
    if (!game?.clock || !isLive(game)) return;
    if (checkFlag(game, now())) {
      cancelThinking();
      app.changed();
    } else if (app.state.mode === 'play') app.renderPlayers();
  }, 100);

  $('new-game').addEventListener('click', startFromForm);
  $('take-back').addEventListener('click', doTakeBack);
  $('resign').addEventListener('click', () => {
    const game = app.state.game;
    if (!isLive(game)) return;
    cancelThinking();
    resign(game, now());
    app.changed();
  });
  $('rematch').addEventListener('click', () => {
    const game = app.state.game;
    app.state.timeControl = game.timeControl.text;
    fillForm();
    startGame(game.tree.root.fen, other(game.userColor));
  });
  $('result-analyse').addEventListener('click', () => app.setMode('analyse'));
  for (const [id, key] of [['side', 'side'], ['time-control', 'timeControl'], ['start-from', 'startFrom']]) {
    $(id).addEventListener('change', (e) => {
      app.state[key] = e.target.value;
      fillForm();
      app.save();
    });
  }

  function fillForm() {
    const s = app.state;
    $('side').value = s.side;
    $('time-control').value = s.timeControl;
    $('start-from').value = s.startFrom;
    $('start-fen').hidden = s.startFrom !== 'fen';
  }

  function render() {
    const s = app.state;
    const game = s.game;
    const inPlay = s.mode === 'play';
    $('result').hidden = !(inPlay && game.result);
    if (game.result) $('result-text').textContent = `${game.result.result} · ${game.result.text}`;
    $('take-back').disabled = !inPlay || game.tip === 0;
    $('resign').disabled = !inPlay || !isLive(game) || game.tip === 0;
  }

  return {
    thinking: () => thinking !== null, resume, userMove, render, fillForm,
    takeBack: doTakeBack,
    newGame: startFromForm,
    freshGame: () => {
      app.state.game = newGame({ userColor: 'w', timeControl: readTimeControl(app.state.timeControl), now: now() });
    },
  };
}
