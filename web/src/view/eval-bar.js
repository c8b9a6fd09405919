// The evaluation bar beside the board: White's share from the bottom (from
// the top when the board is flipped), the score written on it.
import { positionEnd, sideToMove } from '../chess/rules.js';
import { formatScore, whiteShare } from '../engine/uci-info.js';

// The score the bar shows for a position: on a checkmate the engine has
// nothing to say, and the bar is all the winner's, { mated: 'w' | 'b' }.
export function barScore(fen, score) {
  return positionEnd(fen) === 'checkmate' ? { mated: sideToMove(fen) } : score;
}

export function showEval(bar, score, orientation, visible) {
  bar.hidden = !visible;
  if (!visible) return;
  bar.classList.toggle('flipped', orientation === 'b');
  bar.querySelector('.eval-white').style.height = `${(whiteShare(score) * 100).toFixed(1)}%`;
  // The figure sits at the leading side's end and is signed as the score
  // beside it is, from White's side: "+0.7", "-0.7", "M3", "-M3".
  const label = bar.querySelector('.eval-text');
  const share = whiteShare(score);
  label.textContent = !score ? '' : score.cp !== undefined ? pawns(score.cp) : formatScore(score);
  label.classList.toggle('white-leads', share >= 0.5);
  bar.title = score ? `Evaluation ${formatScore(score)}` : 'No evaluation yet';
  bar.dataset.score = score ? formatScore(score) : '';
}

// As many figures as the narrow bar holds: "+0.7", "-11"; "0.0" when even.
export function pawns(cp) {
  const p = Math.abs(cp / 100);
  const figure = p >= 9.95 ? String(Math.round(p)) : p.toFixed(1);
  return figure === '0.0' ? figure : `${cp > 0 ? '+' : '-'}${figure}`;
}
