// The player's moves, from the board and from the move box: each is checked
// with the engine before it is shown, then goes to the game (Play), to the
// line shown (Analyse) or, while learning from the mistakes, to the try.
//
// What it is given: app (page/app.js), the scheduler, and parts, the board
// and the controllers (play, analysis, review), filled in by main.js before
// the first move; render() draws the page.
import { isLive, toMove } from '../chess/game.js';
import { parseMoveText } from '../chess/move-text.js';
import { findMove, positionKey, sideToMove } from '../chess/rules.js';

export function createMoves({ app, scheduler, parts, render }) {
  function userMayMove() {
    const { mode, game } = app.state;
    if (!app.engineReady || app.checking) return false;
    if (mode === 'analyse') return true;
    return (
      mode === 'play' &&
      isLive(game) &&
      game.view === game.tip &&
      toMove(game) === game.userColor &&
      !parts.play.thinking()
    );
  }

  // A premove that reaches the last rank becomes a queen: it is played the
  // moment the reply is on, with no time to ask.
  async function onBoardMove(from, to, { premove = false } = {}) {
    const { board, review } = parts;
    const puzzle = review.puzzle(); // learning from the mistakes: a try, not a move of the game
    const fen = puzzle ? puzzle.fen : app.node().fen;
    const rules = app.shown().tree.rules; // Chess960 castling or not
    let move = (puzzle ? puzzle.dests : userMayMove()) ? findMove(fen, from, to, undefined, rules) : null;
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
      parts.board.redraw();
      render();
      return;
    }
    app.say(null);
    if (app.state.mode === 'play') parts.play.userMove(move);
    else parts.analysis.userMove(record, node, move);
  }

  moveBox(app, {
    userMayMove,
    playMove,
    puzzle: () => parts.review.puzzle(),
    tryMove: (m) => parts.review.tryMove(m),
    render,
  });

  return { userMayMove, onBoardMove };
}

// The move box: a move typed goes as one played on the board would; on
// gives userMayMove(), playMove(move), puzzle() and tryMove(move) (a try
// while learning from the mistakes) and render().
function moveBox(app, on) {
  const { $ } = app;
  async function typedMove(text) {
    const puzzle = on.puzzle(); // learning from the mistakes: a try, not a move of the game
    if (puzzle) {
      const { move, error } = puzzle.dests
        ? parseMoveText(text, puzzle.fen, app.shown().tree.rules)
        : { error: 'No move is asked for now.' };
      app.say(move ? null : error, !move);
      if (move) on.tryMove(move);
      on.render();
      return;
    }
    if (!on.userMayMove()) {
      app.say(app.state.mode === 'settings' ? 'Moves are played in Play or Analyse.' : 'Not your move now.', true);
      on.render();
      return;
    }
    const { move, error } = parseMoveText(text, app.node().fen, app.shown().tree.rules);
    if (error) {
      if (!$('move-input').value) $('move-input').value = text; // to mend it
      app.say(error, true);
      on.render();
      return;
    }
    await on.playMove(move);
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
}
