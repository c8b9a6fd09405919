// The engine's "info" lines, read: depth, score, nodes and line; the one
// reader of them for the page, the review and the npm package. A score is
// { cp } or { mate } (moves; negative when the side to move is mated), from
// the side to move's view, with bound 'lower' or 'upper' when it is one.
export function parseInfo(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = {};
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (['depth', 'seldepth', 'nodes', 'nps', 'time', 'multipv'].includes(w)) info[w] = Number(words[++i]);
    else if (w === 'score') {
      const kind = words[++i];
      info.score = { [kind === 'mate' ? 'mate' : 'cp']: Number(words[++i]) };
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound')
        info.score.bound = words[++i].replace('bound', '');
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (w === 'string') break;
  }
  return info;
}

// A score from the side to move's view turned to White's.
export function whiteScore(score, sideToMove) {
  if (!score || sideToMove === 'w') return score;
  return score.mate !== undefined ? { mate: -score.mate } : { cp: -score.cp };
}

// "+0.93", "-1.20", "M3" (White mates in three), "-M3" (Black mates); a
// checkmate on the board ({ mated: 'w' | 'b' }) as its result, "1-0" or "0-1".
export function formatScore(score) {
  if (!score) return '–';
  if (score.mated) return score.mated === 'w' ? '0-1' : '1-0';
  if (score.mate !== undefined) return `${score.mate < 0 ? '-' : ''}M${Math.abs(score.mate)}`;
  return `${score.cp >= 0 ? '+' : ''}${(score.cp / 100).toFixed(2)}`;
}

// The share of the evaluation bar that is White's, from 0 to 1: even is a
// half, a mate for a side fills it, and large leads flatten out.
export function whiteShare(score) {
  if (!score) return 0.5;
  if (score.mated) return score.mated === 'w' ? 0 : 1;
  if (score.mate !== undefined) return score.mate > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-score.cp / 250));
}
