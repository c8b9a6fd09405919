// What Analyse is given to look at: a position set up from a FEN (the engine
// says which position it accepted), a game imported from PGN (its FEN tag
// checked by the engine the same way), or a link's position or game. What
// was said about the last set-up and the last import, and the games of the
// last text imported, are kept here for the panel.
//
//   createLoader({ scheduler, model, view, setMode, engineReady })
//     -> { setup(text), importText(text, index), pickGame(i), openShared(shared),
//          backToGame(), messages() -> { fenMessage, pgnMessage, games } }
// setup, importText and openShared resolve with true once the board shows
// what was asked for.
import { GameTree } from '../chess/game-tree.js';
import { importPgn, listGames, PgnError } from '../chess/pgn.js';
import { fenError, fullFen, halfMoves, needsChess960, positionKey, START_FEN } from '../chess/rules.js';

// The board a FEN sets up once the engine has judged it: the page takes the
// position the engine holds (a castling right without its rook is dropped,
// for one). -> { board, text } or { refused } (what to say instead).
export async function fenBoard(scheduler, text) {
  const typed = text.trim().replace(/\s+/g, ' ');
  // Castling rights only Chess960 has make it a Chess960 position.
  const chess960 = needsChess960(fullFen(typed));
  let held;
  try {
    held = await scheduler.position(typed, [], { chess960 });
  } catch (e) {
    return { refused: `The engine is not running (${e.message}), so it cannot check the position.` };
  }
  const refusal = held.notes.find((n) => n.startsWith('fen refused'));
  if (refusal || !held.fen) return { refused: `The engine refused this FEN: ${refusal ?? 'it gave no position back'}` };
  const fen = fullFen(held.fen, typed);
  const error = fenError(fen);
  if (error) return { refused: `The board cannot show this position: ${error}.` };
  return {
    board: { tree: new GameTree(fen, { chess960 }), view: 0, headers: { Event: 'Analysis', Result: '*' } },
    text: held.notes.length > 0 ? `Set up. The engine says: ${held.notes.join('; ')}.` : 'Set up.',
  };
}

// Why the engine cannot take an imported game's start, or null when it
// holds the FEN tag's position.
async function fenTagRefusal(scheduler, tree) {
  const root = tree.root.fen;
  const held = await scheduler.position(root, [], tree.rules).catch((e) => ({ fen: null, notes: [e.message] }));
  if (held.fen && positionKey(held.fen) === positionKey(root)) return null;
  return `The engine holds another position for the FEN tag (${held.fen ?? held.notes.join('; ')}).`;
}

// What is said of a game imported: its players, length, place in the file
// and what was dropped from its FEN tag.
function importedText(read, index) {
  const plies = read.tree.line().length - 1;
  return (
    `Imported ${read.headers.White ?? '?'} – ${read.headers.Black ?? '?'}: ${halfMoves(plies)}` +
    `${read.games.length > 1 ? `, game ${index + 1} of ${read.games.length}` : ''}.` +
    (read.dropped.length > 0 ? ` Dropped from the FEN tag: ${read.dropped.join('; ')}.` : '')
  );
}

// A link's position or game (share.js), opened in Analyse: the FEN is
// checked by the engine as a typed one is, the PGN read as an imported one.
async function openLink({ model, view, setMode, setup, importText }, shared) {
  setMode('analyse');
  if (model.state.mode !== 'analyse') return false;
  const opened = shared.fen ? await setup(shared.fen) : await importText(shared.pgn);
  if (opened !== true) return false;
  if (shared.pgn && shared.ply !== null) {
    const line = model.state.board.tree.line();
    model.state.board.view = line[Math.min(shared.ply, line.length - 1)].id;
    view.changed();
  }
  return true;
}

export function createLoader({ scheduler, model, view, setMode, engineReady }) {
  let fenMessage = { text: '', ok: false }; // about the last set-up
  let pgnMessage = { text: '', ok: false }; // about the last import
  let games = { list: [], chosen: 0 }; // the games of the last text imported, the one chosen
  let gamesText = '';

  const tellFen = (said, ok = false) => {
    fenMessage = { text: said, ok };
    view.render();
  };
  const tellPgn = (said, ok = false) => {
    pgnMessage = { text: said, ok };
    view.render();
  };
  const showBoard = (board) => {
    model.state.board = board;
    model.state.source = 'board';
    view.say(null);
    view.changed();
    return true;
  };

  async function setup(text) {
    if (!engineReady()) {
      tellFen('The engine is not running, so it cannot check the position.');
      return;
    }
    tellFen('checking…');
    const judged = await fenBoard(scheduler, text);
    if (judged.refused) {
      tellFen(judged.refused);
      return;
    }
    fenMessage = { text: judged.text, ok: true };
    return showBoard(judged.board);
  }

  async function importText(text, index = 0) {
    let read;
    try {
      read = importPgn(text, index);
    } catch (e) {
      const why = e.message.replace(/\.?$/, '.');
      tellPgn(e instanceof PgnError ? `This PGN cannot be read: ${why}` : `Import failed: ${why}`);
      return;
    } finally {
      games = { list: read?.games ?? listGames(text), chosen: index };
      gamesText = text;
    }
    const refusal =
      read.tree.root.fen !== START_FEN && engineReady() ? await fenTagRefusal(scheduler, read.tree) : null;
    if (refusal) {
      tellPgn(refusal);
      return;
    }
    pgnMessage = { text: importedText(read, index), ok: true };
    return showBoard({ tree: read.tree, view: read.last.id, headers: read.headers });
  }

  // Back from a set-up to the game, at its last move.
  function backToGame() {
    const game = model.state.game;
    model.state.source = 'game';
    game.view = game.tip;
    fenMessage = { ...fenMessage, text: '' };
    view.changed();
  }

  return {
    setup,
    importText,
    pickGame: (i) => importText(gamesText, i),
    openShared: (shared) => openLink({ model, view, setMode, setup, importText }, shared),
    backToGame,
    messages: () => ({ fenMessage, pgnMessage, games }),
  };
}
