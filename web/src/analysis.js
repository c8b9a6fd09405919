// Analyse: the engine searches the position shown for as long as the
// player likes; moves played from any position go into the tree as side
// lines, and can be undone. A position can be set up from a FEN (the engine
// says which position it accepted) or a game imported from PGN.
import { Chess } from 'chess.js';
import { GameTree } from './game-tree.js';
import { importPgn, listGames, PgnError } from './pgn.js';
import { showGames } from './game-picker.js';
import { fullFen, positionKey, sideToMove, START_FEN, uciLineToSan } from './rules.js';
import { formatScore, parseInfo, whiteScore } from './uci-info.js';

export function createAnalysis(app) {
  const { $ } = app;
  let search = null;  // { search, key } of the running analysis
  let shown = null;   // { key, nodeId, fen, depth, nodes, score, pv } of the last report
  let fenShown = null;  // the position last written in the FEN box

  const keyOf = (record) => `${record === app.state.game ? 'game' : 'board'}:${record.tree.root.fen}:${record.tree.uciMoves(record.view).join(' ')}`;
  // Not while the engine chooses its move in the game or reviews it: their
  // searches come one after another, and an endless one between them would
  // hold them up.
  const wanted = () => app.state.mode === 'analyse' && app.state.analysing && app.engineReady && !app.review.busy() &&
    !app.play.thinking();

  // Brings the search in line with the position shown: a new position gets
  // a new search, and leaving Analyse stops it.
  function refresh() {
    const record = app.shown();
    const key = wanted() ? keyOf(record) : null;
    if (search && search.key === key) return;
    pause();
    if (!key || app.busy) return;
    const node = record.tree.get(record.view);
    if (new Chess(node.fen).moves().length === 0) return;
    const fen = node.fen;
    const running = app.engine.analyse(record.tree.root.fen, record.tree.uciMoves(record.view), (line) => {
      const info = parseInfo(line);
      if (!info?.pv || !info.score || search?.search !== running) return;
      shown = { key, fen, depth: info.depth, nodes: info.nodes, score: whiteScore(info.score, sideToMove(fen)), pv: info.pv };
      app.renderEngine();
    });
    search = { search: running, key };
  }

  function pause() {
    if (search) app.engine.cancel(search.search);
    search = null;
  }

  function current() {
    return shown && search && shown.key === search.key ? shown : null;
  }

  function userMove(record, node, move) {
    const added = record.tree.add(node.id, { san: move.san, uci: move.lan, fen: move.after });
    record.view = added.id;
    app.changed();
  }

  function undo() {
    if (app.state.mode !== 'analyse') return;
    const record = app.shown();
    const node = record.tree.get(record.view);
    if (node.parent === null) return;
    if (node.game) {
      app.say('That is a move of the game: Take back in Play takes game moves back.', true);
      app.render();
      return;
    }
    record.view = record.tree.remove(node.id).id;
    app.say(null);
    app.changed();
  }

  function toggle() {
    if (app.state.mode !== 'analyse') {
      app.state.analysing = true;
      app.setMode('analyse');
      return;
    }
    app.state.analysing = !app.state.analysing;
    app.changed();
  }

  // A set-up: the engine judges the FEN, and the page takes the position the
  // engine holds (a castling right without its rook is dropped, for one).
  async function setup(text) {
    const typed = text.trim().replace(/\s+/g, ' ');
    const message = $('fen-message');
    message.className = 'message';
    if (!app.engineReady) {
      message.textContent = 'The engine is not running, so it cannot check the position.';
      return;
    }
    message.textContent = 'checking…';
    pause();
    const held = await app.engine.position(typed);
    const refusal = held.notes.find((n) => n.startsWith('fen refused'));
    if (refusal || !held.fen) {
      message.textContent = `The engine refused this FEN: ${refusal ?? 'it gave no position back'}`;
      return;
    }
    const fen = fullFen(held.fen, typed);
    try {
      new Chess(fen);
    } catch (e) {
      message.textContent = `The board cannot show this position: ${e.message}`;
      return;
    }
    app.state.board = { tree: new GameTree(fen), view: 0, headers: { Event: 'Analysis', Result: '*' } };
    app.state.source = 'board';
    message.className = 'message ok';
    message.textContent = held.notes.length > 0 ? `Set up. The engine says: ${held.notes.join('; ')}.` : 'Set up.';
    app.say(null);
    app.changed();
  }

  async function importText(text, index = 0) {
    const message = $('pgn-message');
    message.className = 'message';
    let read;
    try {
      read = importPgn(text, index);
    } catch (e) {
      const why = e.message.replace(/\.?$/, '.');
      message.textContent = e instanceof PgnError ? `This PGN cannot be read: ${why}` : `Import failed: ${why}`;
      return;
    } finally {
      showGames($('pgn-games'), read?.games ?? listGames(text), index, (i) => importText(text, i));
    }
    const root = read.tree.root.fen;
    if (root !== START_FEN && app.engineReady) {
      const held = await app.engine.position(root);
      if (!held.fen || positionKey(held.fen) !== positionKey(root)) {
        message.textContent = `The engine holds another position for the FEN tag (${held.fen ?? held.notes.join('; ')}).`;
        return;
      }
    }
    app.state.board = { tree: read.tree, view: read.last.id, headers: read.headers };
    app.state.source = 'board';
    message.className = 'message ok';
    const plies = read.tree.line().length - 1;
    message.textContent = `Imported ${read.headers.White ?? '?'} – ${read.headers.Black ?? '?'}: ${plies} half-moves` +
      `${read.games.length > 1 ? `, game ${index + 1} of ${read.games.length}` : ''}.`;
    app.say(null);
    app.changed();
  }

  $('analyse').addEventListener('click', toggle);
  $('undo').addEventListener('click', undo);
  $('fen-form').addEventListener('submit', (e) => {
    e.preventDefault();
    setup($('fen-input').value);
  });
  $('fen-start').addEventListener('click', () => setup(START_FEN));
  $('fen-game').addEventListener('click', () => {
    const game = app.state.game;
    app.state.source = 'game';
    game.view = game.tip;
    $('fen-message').textContent = '';
    app.changed();
  });
  $('play-here').addEventListener('click', () => {
    app.state.startFrom = 'analysis';
    app.play.fillForm();
    app.play.newGame();
  });
  $('import-pgn').addEventListener('click', () => importText($('pgn-in').value));
  $('pgn-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const text = await file.text();
    $('pgn-in').value = text;
    importText(text);
    e.target.value = '';
  });

  function render() {
    const on = app.state.analysing;
    $('analyse').textContent = on ? 'Stop analysis' : 'Start analysis';
    $('analyse').setAttribute('aria-pressed', String(on));
    if (app.state.mode !== 'analyse') return;
    const node = app.node();
    // The FEN box follows the position shown, but text being typed there stays.
    if (node.fen !== fenShown && document.activeElement !== $('fen-input')) {
      $('fen-input').value = node.fen;
      fenShown = node.fen;
    }
    const report = current();
    $('an-depth').textContent = report ? report.depth : '–';
    $('an-score').textContent = report ? formatScore(report.score) : '–';
    $('an-nodes').textContent = report?.nodes ?? '–';
    let pv = '';
    if (report) pv = uciLineToSan(report.fen, report.pv);
    else if (on && app.review.busy()) pv = 'The engine is reviewing the game; the analysis goes on afterwards.';
    else if (on && app.play.thinking()) pv = "Waiting for Ostrel's move in the game…";
    else if (on && new Chess(node.fen).moves().length === 0) pv = 'No move to analyse: the game is over here.';
    else if (on) pv = 'Thinking…';
    $('an-pv').textContent = pv;
  }

  return {
    refresh, pause, userMove, undo, toggle, render,
    score: () => current()?.score ?? null,
    arrows: () => {
      const report = current();
      return report?.pv?.[0] ? [[report.pv[0].slice(0, 2), report.pv[0].slice(2, 4)]] : [];
    },
  };
}
