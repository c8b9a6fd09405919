// The engine's analysis of the position the page shows: which position is
// searched and how (the lines, the threat), kept in line with the page by
// refresh(), and the engine's report for that position only.
//
//   createAnalysisSearch({ scheduler, model, view, engineReady })
//     -> { refresh(), pause(), current(), barred(), lineCount(), threatOn(), score(), arrows() }
// current(): the report for the position shown, or null; barred(): the
// position is one of a game against the engine going on, which gets no help.
import { helpBarred } from '../chess/game.js';
import { inCheck, legalMoves } from '../chess/rules.js';
import { styleOptionLines } from '../engine/play-style.js';
import { createAnalyser, MAX_LINES } from './analysis-core.js';

// The key names what is searched: the position (the game's or a board's),
// and how (the lines, or the threat).
export function searchKey(record, { isGame, lines, threat }) {
  const { tree, view } = record;
  return (
    `${isGame ? 'game' : 'board'}:${tree.rules.chess960 ? '960:' : ''}${tree.root.fen}:` +
    `${tree.uciMoves(view).join(' ')}:${threat ? 'threat' : lines}`
  );
}

export function createAnalysisSearch({ scheduler, model, view, engineReady }) {
  const analyser = createAnalyser(scheduler, { onReport: () => view.renderEngine() });
  // The search time runs on between the engine's reports: the figures are
  // drawn again twice a second while there is a report to show.
  setInterval(() => current() && view.renderEngine(), 500).unref?.();

  const lineCount = () => Math.max(1, Math.min(MAX_LINES, Number(model.state.settings.lines) || 1));
  const threatOn = () => Boolean(model.state.settings.threat);
  // The game against the engine is shown while it goes on: no help on it.
  const barred = () => model.shown() === model.state.game && helpBarred(model.state.game);

  // The position the analysis is for, or null when none is wanted.
  function target() {
    const s = model.state;
    if (s.mode !== 'analyse' || !s.analysing || !engineReady()) return null;
    const record = model.shown();
    if (barred()) return null;
    const node = record.tree.get(record.view);
    if (legalMoves(node.fen).length === 0 || (threatOn() && inCheck(node.fen))) return null;
    return {
      key: searchKey(record, { isGame: record === s.game, lines: lineCount(), threat: threatOn() }),
      rootFen: record.tree.root.fen,
      moves: record.tree.uciMoves(record.view),
      fen: node.fen,
      before: styleOptionLines(s.settings.options),
      lines: threatOn() ? 1 : lineCount(),
      threat: threatOn(),
      chess960: record.tree.rules.chess960,
    };
  }

  // The engine's report for the position shown, and only for it.
  function current() {
    const t = target();
    return t ? analyser.reportFor(t.key) : null;
  }

  return {
    // Brings the engine in line with the position shown: the scheduler runs
    // the analysis whenever nothing more urgent needs the engine.
    refresh: () => analyser.want(target()),
    pause: () => analyser.want(null),
    current,
    barred,
    lineCount,
    threatOn,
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
