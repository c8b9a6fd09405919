// The analysis without the page: which position the engine should analyse,
// and the engine's latest report for a position. A report is kept with the
// key of the position it is about, and asked for by the key of the position
// shown, so a line from a position left behind is never shown.
//
//   const analyser = createAnalyser(scheduler, { onReport });
//   analyser.want({ key, rootFen, moves, fen, before } | null);
//   analyser.reportFor(key) -> { key, fen, depth, nodes, score, pv } | null   (score: White's view)
import { positionCommand } from './scheduler.js';
import { parseInfo, whiteScore } from './uci-info.js';
import { sideToMove } from './rules.js';

export function createAnalyser(scheduler, { onReport = () => {} } = {}) {
  let report = null;

  function want(target) {
    if (!target) {
      scheduler.analyse(null);
      return;
    }
    const { key, rootFen, moves, fen, before = [] } = target;
    scheduler.analyse({
      key, before, position: positionCommand(rootFen, moves),
      onInfo: (line, tag) => {
        const info = parseInfo(line);
        if (!info?.pv || !info.score) return;
        report = { key: tag.key, fen, depth: info.depth, nodes: info.nodes, score: whiteScore(info.score, sideToMove(fen)), pv: info.pv };
        onReport(report);
      },
    });
  }

  return {
    want,
    reportFor: (key) => (report && key !== null && report.key === key ? report : null),
  };
}
