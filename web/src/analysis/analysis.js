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
import { COLOR_NAME, inCheck, legalMoves, lineMoves, sideToMove, START_FEN } from '../chess/rules.js';
import { createLoader } from './analysis-load.js';
import { createAnalysisSearch } from './analysis-search.js';
import { PRIORITY } from '../engine/scheduler.js';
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

// The moves made in Analyse: the player's, a line of the engine's clicked,
// and Undo, which takes back moves of the analysis but not of the game.
function analysisMoves(model, view, setMode) {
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

  return { userMove, playLine, undo, toggle };
}

// The Analyse panel's buttons and fields.
function wireAnalysis($, model, view, { toggle, undo, threatOn, loader }) {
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
    loader.setup($('fen-input').value);
  });
  $('fen-start').addEventListener('click', () => loader.setup(START_FEN));
  $('fen-game').addEventListener('click', loader.backToGame);
  $('import-pgn').addEventListener('click', () => loader.importText($('pgn-in').value));
  $('pgn-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const text = await file.text();
    $('pgn-in').value = text;
    loader.importText(text);
    e.target.value = '';
  });
}

export function createAnalysis({ $, scheduler, model, view, setMode, engineReady }) {
  const search = createAnalysisSearch({ scheduler, model, view, engineReady });
  const loader = createLoader({ scheduler, model, view, setMode, engineReady });
  const moves = analysisMoves(model, view, setMode);
  wireAnalysis($, model, view, { toggle: moves.toggle, undo: moves.undo, threatOn: search.threatOn, loader });

  function state() {
    const busy = { [PRIORITY.review]: 'review', [PRIORITY.move]: 'move' }[scheduler.running?.priority] ?? null;
    return analysisState(model.state, model.node(), search.current(), {
      busy,
      barred: search.barred(),
      lineCount: search.lineCount(),
      threat: search.threatOn(),
      clock: now(),
      ...loader.messages(),
    });
  }

  return {
    refresh: search.refresh,
    pause: search.pause,
    userMove: moves.userMove,
    undo: moves.undo,
    toggle: moves.toggle,
    state,
    playLine: moves.playLine,
    pickGame: loader.pickGame,
    openShared: loader.openShared,
    score: search.score,
    arrows: search.arrows,
  };
}
