// Analyse: the engine searches the position shown for as long as the
// player likes; moves played from any position go into the tree as side
// lines, and can be undone. A position can be set up from a FEN (the engine
// says which position it accepted) or a game imported from PGN.
//
// What it is given: $ (the page's elements: the fields are read here and
// the buttons' clicks wired here), the scheduler, the game model (state,
// shown(), node()), a view (changed(), render(), renderEngine(), say(text,
// warn)), setMode(mode) and engineReady(). What it produces: state(), the
// Analyse panel's state as analysisState() below makes it, which view.js
// draws (analysis/analysis-panel.js), with playLine(moves) and pickGame(i)
// for the panel's clicks; it draws nothing itself.
import { helpBarred } from '../chess/game.js';
import { GameTree } from '../chess/game-tree.js';
import { importPgn, listGames, PgnError } from '../chess/pgn.js';
import {
  COLOR_NAME,
  fenError,
  fullFen,
  halfMoves,
  inCheck,
  legalMoves,
  lineMoves,
  needsChess960,
  positionKey,
  sideToMove,
  START_FEN,
} from '../chess/rules.js';
import { createAnalyser, MAX_LINES } from './analysis-core.js';
import { PRIORITY } from '../engine/scheduler.js';
import { styleOptionLines } from '../engine/play-style.js';
import { now } from '../chess/time.js';
import { formatScore } from '../engine/uci-info.js';

// A report's lines in SAN, worked out once a report: the panel is drawn
// again on every line the engine sends and on every change of the page.
const linesRead = new WeakMap();
function linesOf(report) {
  if (!linesRead.has(report))
    linesRead.set(
      report,
      report.lines.map((line) => ({
        score: formatScore(line.score),
        moves: lineMoves(report.fen, line.pv, { chess960: report.chess960 }).map(({ number, san, uci, after }) => ({
          number,
          san,
          uci,
          after,
        })),
      })),
    );
  return linesRead.get(report);
}

// The Analyse panel's state. s is the page's state, node the position
// shown, report the engine's report for it (or null), busy what else holds
// the engine ('review', 'move' or null); the messages and the games of the
// last file imported are the panel's own.
// barred: the position is one of a game against the engine going on, which
// gets no engine help.
//   analysisState(s, node, report, { busy, barred, lineCount, threat, clock, fenMessage, pgnMessage, games })
//     -> { on, shown, barred, fen, lineCount, threat, threatOpen, depth, score, time, lines, linesThreat,
//          note, fenMessage, pgnMessage, games }
// lines: [{ score, moves: [{ number, san, uci, after }] }], best first;
// threat is off and threatOpen false where the game is over (no move to
// threaten with), whatever the setting.
export const BARRED_NOTE =
  'No engine help while this game goes on: finish it or resign in Play first. A position set up here is analysed.';

// How long the engine has searched the position shown, as "4.2 s": the
// engine's own time at its last report, run on by the page's clock (now,
// null when the search is not running) until the next: between depths the
// engine says nothing for seconds.
export function searchTime(report, now) {
  const ms = report.time + (now === null ? 0 : Math.max(0, now - report.at));
  return `${(ms / 1000).toFixed(1)} s`;
}

export function analysisState(s, node, report, { busy, barred = false, lineCount, threat, clock = 0, ...own }) {
  const on = s.analysing;
  const over = legalMoves(node.fen).length === 0; // mate or stalemate: no threat either
  let note = '';
  if (barred) note = BARRED_NOTE;
  else if (report)
    note = report.threat ? `Threat: ${COLOR_NAME[sideToMove(report.fen)]} would play this if it were its move.` : '';
  else if (on && over) note = 'No move to analyse: the game is over here.';
  else if (on && threat && inCheck(node.fen)) note = 'No threat to show: the side to move is in check.';
  else if (on && busy === 'review') note = 'The engine is reviewing the game; the analysis goes on afterwards.';
  else if (on && busy === 'move') note = "Waiting for Ostrel's move in the game…";
  else if (on) note = 'Thinking…';
  return {
    on,
    shown: s.mode === 'analyse',
    barred,
    fen: node.fen,
    lineCount,
    threat: threat && !over,
    threatOpen: !over,
    depth: report ? String(report.depth) : '–',
    score: report ? formatScore(report.score) : '–',
    time: report ? searchTime(report, on && !busy ? clock : null) : '–',
    lines: report ? linesOf(report) : [],
    linesThreat: Boolean(report?.threat),
    note,
    ...own,
  };
}

export function createAnalysis({ $, scheduler, model, view, setMode, engineReady }) {
  let fenMessage = { text: '', ok: false }; // about the last set-up
  let pgnMessage = { text: '', ok: false }; // about the last import
  let games = { list: [], chosen: 0 }; // the games of the last text imported, the one chosen
  let gamesText = '';
  const analyser = createAnalyser(scheduler, { onReport: () => view.renderEngine() });
  // The search time runs on between the engine's reports: the figures are
  // drawn again twice a second while there is a report to show.
  setInterval(() => current() && view.renderEngine(), 500).unref?.();

  const lineCount = () => Math.max(1, Math.min(MAX_LINES, Number(model.state.settings.lines) || 1));
  const threatOn = () => Boolean(model.state.settings.threat);
  // The key names what is searched: the position, and how (lines, threat).
  const keyOf = (record) =>
    `${record === model.state.game ? 'game' : 'board'}:${record.tree.rules.chess960 ? '960:' : ''}${record.tree.root.fen}:` +
    `${record.tree.uciMoves(record.view).join(' ')}:${threatOn() ? 'threat' : lineCount()}`;
  const hasMoves = (fen) => legalMoves(fen).length > 0;
  // The game against the engine is shown while it goes on: no help on it.
  const barred = () => model.shown() === model.state.game && helpBarred(model.state.game);

  // The position the analysis is for, or null when none is wanted.
  function target() {
    const s = model.state;
    if (s.mode !== 'analyse' || !s.analysing || !engineReady()) return null;
    const record = model.shown();
    if (barred()) return null;
    const node = record.tree.get(record.view);
    if (!hasMoves(node.fen) || (threatOn() && inCheck(node.fen))) return null;
    return {
      key: keyOf(record),
      rootFen: record.tree.root.fen,
      moves: record.tree.uciMoves(record.view),
      fen: node.fen,
      before: styleOptionLines(s.settings.options),
      lines: threatOn() ? 1 : lineCount(),
      threat: threatOn(),
      chess960: record.tree.rules.chess960,
    };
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

  // A click on a move of an engine line plays the line up to that move, as
  // a side line from the position shown (or into the moves already there).
  function playLine(moves) {
    const record = model.shown();
    let at = record.view;
    for (const m of moves) at = record.tree.add(at, { san: m.san, uci: m.uci, fen: m.after }).id;
    record.view = at;
    view.say(null);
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
    const tell = (said, ok = false) => {
      fenMessage = { text: said, ok };
      view.render();
    };
    if (!engineReady()) {
      tell('The engine is not running, so it cannot check the position.');
      return;
    }
    tell('checking…');
    // Castling rights only Chess960 has make it a Chess960 position.
    const chess960 = needsChess960(fullFen(typed));
    let held;
    try {
      held = await scheduler.position(typed, [], { chess960 });
    } catch (e) {
      tell(`The engine is not running (${e.message}), so it cannot check the position.`);
      return;
    }
    const refusal = held.notes.find((n) => n.startsWith('fen refused'));
    if (refusal || !held.fen) {
      tell(`The engine refused this FEN: ${refusal ?? 'it gave no position back'}`);
      return;
    }
    const fen = fullFen(held.fen, typed);
    const error = fenError(fen);
    if (error) {
      tell(`The board cannot show this position: ${error}.`);
      return;
    }
    model.state.board = { tree: new GameTree(fen, { chess960 }), view: 0, headers: { Event: 'Analysis', Result: '*' } };
    model.state.source = 'board';
    fenMessage = {
      text: held.notes.length > 0 ? `Set up. The engine says: ${held.notes.join('; ')}.` : 'Set up.',
      ok: true,
    };
    view.say(null);
    view.changed();
    return true;
  }

  async function importText(text, index = 0) {
    const tell = (said, ok = false) => {
      pgnMessage = { text: said, ok };
      view.render();
    };
    let read;
    try {
      read = importPgn(text, index);
    } catch (e) {
      const why = e.message.replace(/\.?$/, '.');
      tell(e instanceof PgnError ? `This PGN cannot be read: ${why}` : `Import failed: ${why}`);
      return;
    } finally {
      games = { list: read?.games ?? listGames(text), chosen: index };
      gamesText = text;
    }
    const root = read.tree.root.fen;
    if (root !== START_FEN && engineReady()) {
      const held = await scheduler
        .position(root, [], read.tree.rules)
        .catch((e) => ({ fen: null, notes: [e.message] }));
      if (!held.fen || positionKey(held.fen) !== positionKey(root)) {
        tell(`The engine holds another position for the FEN tag (${held.fen ?? held.notes.join('; ')}).`);
        return;
      }
    }
    model.state.board = { tree: read.tree, view: read.last.id, headers: read.headers };
    model.state.source = 'board';
    const plies = read.tree.line().length - 1;
    pgnMessage = {
      text:
        `Imported ${read.headers.White ?? '?'} – ${read.headers.Black ?? '?'}: ${halfMoves(plies)}` +
        `${read.games.length > 1 ? `, game ${index + 1} of ${read.games.length}` : ''}.` +
        (read.dropped.length > 0 ? ` Dropped from the FEN tag: ${read.dropped.join('; ')}.` : ''),
      ok: true,
    };
    view.say(null);
    view.changed();
    return true;
  }

  // A link's position or game (share.js), opened in Analyse: the FEN is
  // checked by the engine as a typed one is, the PGN read as an imported one.
  async function openShared(shared) {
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

  $('analyse').addEventListener('click', toggle);
  $('an-lines-count').addEventListener('change', (e) => {
    model.state.settings.lines = Number(e.target.value);
    view.changed();
  });
  $('threat').addEventListener('click', () => {
    model.state.settings.threat = !threatOn();
    view.changed();
  });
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
    fenMessage = { ...fenMessage, text: '' };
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

  function state() {
    const s = model.state;
    const busy = { [PRIORITY.review]: 'review', [PRIORITY.move]: 'move' }[scheduler.running?.priority] ?? null;
    return analysisState(s, model.node(), current(), {
      busy,
      barred: barred(),
      lineCount: lineCount(),
      threat: threatOn(),
      clock: now(),
      fenMessage,
      pgnMessage,
      games,
    });
  }

  return {
    refresh,
    pause,
    userMove,
    undo,
    toggle,
    state,
    playLine,
    pickGame: (i) => importText(gamesText, i),
    openShared,
    score: () => {
      const report = current();
      return report && !report.threat ? report.score : null;
    },
    // The first move of each line, shaded by its rank; a threat in red.
    arrows: () => {
      const report = current();
      if (!report) return [];
      return report.lines
        .filter((l) => l.pv[0])
        .map((l) => ({
          from: l.pv[0].slice(0, 2),
          to: l.pv[0].slice(2, 4),
          brush: report.threat ? 'threat' : `line${l.rank}`,
        }));
    },
  };
}
