// The engine's turns in the game against it: resume() starts one when it is
// its move in a game going on, cancel() drops the one under way, and
// thinking() and score() (its own score of the game, White's view) are
// what the panel and the bar show.
import { engineColor, isLive, playGameMove, tipNode, toMove } from '../chess/game.js';
import { sideToMove, uciMove } from '../chess/rules.js';
import { now } from '../chess/time.js';
import { positionCommand, PRIORITY } from '../engine/scheduler.js';
import { parseInfo, whiteScore } from '../engine/uci-info.js';
import { levelOf, levelSearch } from './level-picker.js';

// view: changed(), render(), say(text, warn).
export function createTurns({ scheduler, model, view, engineReady }) {
  let thinking = null; // { search, game } while the engine thinks on its move
  let playEval = null;

  function cancel() {
    if (thinking) thinking.search.cancel();
    thinking = null;
  }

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

  return {
    resume,
    cancel,
    thinking: () => thinking !== null,
    score: () => playEval,
    newGame: () => (playEval = null),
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
