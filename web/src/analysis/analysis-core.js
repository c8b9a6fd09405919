// The analysis without the page: which position the engine should analyse,
// and the engine's latest report for a position. A report is kept with the
// key of the position it is about, and asked for by the key of the position
// shown, so a line from a position left behind is never shown.
//
//   const analyser = createAnalyser(scheduler, { onReport });
//   analyser.want({ key, rootFen, moves, fen, before, lines, threat } | null);
//   analyser.reportFor(key) -> { key, fen, depth, nodes, time, at, score, pv, lines, threat } | null
//       score: White's view; lines: [{ rank, depth, score, pv }], best first; time: the
//       engine's search time in ms at the report, at: the page's clock (time.js) then
//
// lines (1 to 5) asks the engine for that many best lines; threat analyses
// the position with the other side to move (what it would play if it could
// move again now), from the FEN alone.
import { positionCommand } from '../engine/scheduler.js';
import { parseInfo, whiteScore } from '../engine/uci-info.js';
import { sideToMove, swapSide } from '../chess/rules.js';
import { now } from '../chess/time.js';

export const MAX_LINES = 5;

// The engine prints its lines best first after each iteration: line 1 of a
// deeper iteration starts a new set, the others fill it in.
export function addLine(lines, info) {
  const rank = info.multipv ?? 1;
  const line = { rank, depth: info.depth, score: info.score, pv: info.pv };
  if (rank === 1 && (lines.length === 0 || info.depth > lines[0].depth)) return [line];
  const next = [...lines];
  next[rank - 1] = line;
  return next.filter(Boolean);
}

// The position command and the FEN the engine's lines are read from.
export function searchedPosition({ rootFen, moves, fen, threat = false }) {
  if (!threat) return { position: positionCommand(rootFen, moves), fen };
  const swapped = swapSide(fen);
  return swapped ? { position: positionCommand(swapped), fen: swapped } : null;
}

export function createAnalyser(scheduler, { onReport = () => {} } = {}) {
  let report = null;

  function want(target) {
    const searched = target && searchedPosition(target);
    if (!searched) {
      scheduler.analyse(null);
      return;
    }
    const { key, before = [], lines: count = 1, threat = false, chess960 = false } = target;
    const { position, fen } = searched;
    const side = sideToMove(fen);
    let lines = [];
    const n = Math.max(1, Math.min(MAX_LINES, count));
    scheduler.analyse({
      key,
      position,
      chess960,
      // The other searches (the game's move, a review) want one line: the
      // analysis puts the setting back when it ends.
      before: [...before, `setoption name MultiPV value ${n}`],
      after: n > 1 ? ['setoption name MultiPV value 1'] : [],
      onInfo: (line, tag) => {
        const info = parseInfo(line);
        if (!info?.pv || !info.score) return;
        lines = addLine(lines, { ...info, score: whiteScore(info.score, side) });
        const best = lines[0];
        report = {
          key: tag.key,
          fen,
          threat,
          chess960,
          depth: best.depth,
          nodes: info.nodes,
          time: info.time ?? 0,
          at: now(),
          score: best.score,
          pv: best.pv,
          lines,
        };
        onReport(report);
      },
    });
  }

  return {
    want,
    reportFor: (key) => (report && key !== null && report.key === key ? report : null),
  };
}
