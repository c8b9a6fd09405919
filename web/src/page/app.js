// The page's own record: the game, the analysis board, the mode and the
// settings (kept across a reload), with what the engine is doing now and
// the message said until the next action.
import { restoreGame, storeGame } from '../chess/game.js';
import { GameTree } from '../chess/game-tree.js';
import { now } from '../chess/time.js';
import * as storage from './storage.js';

export function createApp($) {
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
  // Shows another position of the record shown; app.changed() is main's.
  app.go = (id) => {
    const record = app.shown();
    if (!record.tree.get(id) || id === record.view) return;
    record.view = id;
    app.say(null);
    app.changed();
  };
  app.save = () => save(app.state);
  app.restore = () => restore(app.state);
  return app;
}

function save(s) {
  storage.save({
    ...s,
    game: storeGame(s.game, now()),
    board: s.board ? { ...s.board, tree: s.board.tree.toJSON() } : null,
  });
}

// True when a stored game was read back into the state.
function restore(state) {
  const saved = storage.load();
  try {
    if (saved.game) {
      Object.assign(state, saved, {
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
