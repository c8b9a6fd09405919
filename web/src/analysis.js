// Analyse: the engine searches the position shown for as long as the
// player likes; moves played from any position go into the tree as side
// lines, and can be undone. A position can be set up from a FEN (the engine
// says which position it accepted) or a game imported from PGN.
import { Chess } from 'chess.js';
import { GameTree } from './game-tree.js';
import { importPgn, listGames, PgnError } from './pgn.js';
import { showGames } from './game-picker.js';
import { fullFen, positionKey, START_FEN, uciLineToSan } from './rules.js';
import { createAnalyser } from './analysis-core.js';
import { PRIORITY } from './scheduler.js';
import { styleOptionLines } from './settings.js';
import { formatScore } from './uci-info.js';

// What it is given: $ (the page's elements), the scheduler, the game model
// (state, shown(), node()), a view (changed(), render(), renderEngine(),
// say(text, warn)), setMode(mode) and engineReady().
export function createAnalysis({ $, scheduler, model, view, setMode, engineReady }) {
  let fenShown = null;  // the position last written in the FEN box
  const analyser = createAnalyser(scheduler, { onReport: () => view.renderEngine() });

  const keyOf = (record) => `${record === model.state.game ? 'game' : 'board'}:${record.tree.root.fen}:${record.tree.uciMoves(record.view).join(' ')}`;
  const hasMoves = (fen) => new Chess(fen).moves().length > 0;

  // The position the analysis is for, or null when none is wanted.
  function target() {
    const s = model.state;
    if (s.mode !== 'analyse' || !s.analysing || !engineReady()) return null;
    const record = model.shown();
    const node = record.tree.get(record.view);
    if (!hasMoves(node.fen)) return null;
    return { key: keyOf(record), rootFen: record.tree.root.fen, moves: record.tree.uciMoves(record.view), fen: node.fen,
      before: styleOptionLines(s.settings.options) };
  }

  // Brings the engine in line with the position shown: the scheduler runs
  // the analysis whenever nothing more urgent needs the engine.
  function refresh() {
    analyser.want(target());
  }

  function pause() {
    analyser.want(null);
  }

  // The engine's report for the position shown, and only for it.
  function current() {
    const t = target();
    return t ? analyser.reportFor(t.key) : null;
  }

  function userMove(record, node, move) {
    const added = record.tree.add(node.id, { san: move.san, uci: move.lan, fen: move.after });
    record.view = added.id;
    view.changed();
  }

  function undo() {
    if (model.state.mode !== 'analyse') return;
    const record = model.shown();
    const node = record.tree.get(record.view);
    if (node.parent === null) return;
    if (node.game) {
      view.say('That is a move of the game: Take back in Play takes game moves back.', true);
      view.render();
      return;
    }
    record.view = record.tree.remove(node.id).id;
    view.say(null);
    view.changed();
  }

  function toggle() {
    if (model.state.mode !== 'analyse') {
      model.state.analysing = true;
      setMode('analyse');
      return;
    }
    model.state.analysing = !model.state.analysing;
    view.changed();
  }

  // A set-up: the engine judges the FEN, and the page takes the position the
  // engine holds (a castling right without its rook is dropped, for one).
  async function setup(text) {
    const typed = text.trim().replace(/\s+/g, ' ');
    const message = $('fen-message');
    message.className = 'message';
    if (!engineReady()) {
      message.textContent = 'The engine is not running, so it cannot check the position.';
      return;
    }
    message.textContent = 'checking…';
    let held;
    try {
      held = await scheduler.position(typed);
    } catch (e) {
      message.textContent = `The engine is not running (${e.message}), so it cannot check the position.`;
      return;
    }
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
    model.state.board = { tree: new GameTree(fen), view: 0, headers: { Event: 'Analysis', Result: '*' } };
    model.state.source = 'board';
    message.className = 'message ok';
    message.textContent = held.notes.length > 0 ? `Set up. The engine says: ${held.notes.join('; ')}.` : 'Set up.';
    view.say(null);
    view.changed();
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
    if (root !== START_FEN && engineReady()) {
      const held = await scheduler.position(root).catch((e) => ({ fen: null, notes: [e.message] }));
      if (!held.fen || positionKey(held.fen) !== positionKey(root)) {
        message.textContent = `The engine holds another position for the FEN tag (${held.fen ?? held.notes.join('; ')}).`;
        return;
      }
    }
    model.state.board = { tree: read.tree, view: read.last.id, headers: read.headers };
    model.state.source = 'board';
    message.className = 'message ok';
    const plies = read.tree.line().length - 1;
    message.textContent = `Imported ${read.headers.White ?? '?'} – ${read.headers.Black ?? '?'}: ${plies} half-moves` +
      `${read.games.length > 1 ? `, game ${index + 1} of ${read.games.length}` : ''}.`;
    view.say(null);
    view.changed();
  }

  $('analyse').addEventListener('click', toggle);
  $('undo').addEventListener('click', undo);
  $('fen-form').addEventListener('submit', (e) => {
    e.preventDefault();
    setup($('fen-input').value);
  });
  $('fen-start').addEventListener('click', () => setup(START_FEN));
  $('fen-game').addEventListener('click', () => {
    const game = model.state.game;
    model.state.source = 'game';
    game.view = game.tip;
    $('fen-message').textContent = '';
    view.changed();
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
    const on = model.state.analysing;
    $('analyse').textContent = on ? 'Stop analysis' : 'Start analysis';
    $('analyse').setAttribute('aria-pressed', String(on));
    if (model.state.mode !== 'analyse') return;
    const node = model.node();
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
    else if (on && !hasMoves(node.fen)) pv = 'No move to analyse: the game is over here.';
    else if (on && scheduler.running?.priority === PRIORITY.review) pv = 'The engine is reviewing the game; the analysis goes on afterwards.';
    else if (on && scheduler.running?.priority === PRIORITY.move) pv = "Waiting for Ostrel's move in the game…";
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
