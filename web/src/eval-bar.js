// The evaluation bar beside the board: White's share from the bottom (from
// the top when the board is flipped), the score written on it.
import { formatScore, whiteShare } from './uci-info.js';

export function showEval(bar, score, orientation, visible) {
  bar.hidden = !visible;
  if (!visible) return;
  bar.classList.toggle('flipped', orientation === 'b');
  bar.querySelector('.eval-white').style.height = `${(whiteShare(score) * 100).toFixed(1)}%`;
  const text = score ? formatScore(score).replace(/^\+/, '') : '';
  bar.querySelector('.eval-text').textContent = text;
  bar.title = score ? `Evaluation ${formatScore(score)}` : 'No evaluation yet';
  bar.dataset.score = score ? formatScore(score) : '';
}
