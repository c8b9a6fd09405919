// A game as the review sees it, and the review built from the engine's
// analysis of each of its positions.
//
//   game = { startFen?: FEN (default the initial position), moves: ['e2e4', ...] (UCI), chess960? }
//   gamePositions(game) -> [{ fen, turn, command, san?, uci?, end? }]
//       one entry per position, the first before move 1, the last after the
//       final move; san/uci: the move played from that position; command: the
//       UCI "position" line; end: 'checkmate' | 'draw' when the game is over there.
//   buildReview(game, analyses, { lineLength, confirmed }) -> { moves, summary, evals }
//       analyses[i] = { score, best, pv } as the engine gave them for position i
//       (score from the side to move), or null for a finished position.
//       confirmed: a Map from ply to { drop, best?, line? } where a mark was
//       checked from the positions after the move and after the better ones
//       (driver.js): that drop stands for the move's, and its better move
//       and line (UCI) for the pass's.
//       moves[i] = { ply, san, uci, mover, drop, accuracy, judgement, mark,
//                    eval (after the move, White's view), best?, bestSan?, line? }
//       best/bestSan/line (the better move and a short line in SAN) only for
//       an inaccuracy, a mistake or a blunder where the engine preferred another move.
//       evals[i]: White's view for every position, for the graph (lineEvals:
//       what the searches after it showed the position to be worth).
import { gameEnd, lineMoves, sideToMove, START_FEN, uciMove } from '../chess/rules.js';
import { whiteScore } from '../engine/uci-info.js';
import { classify, judgeGame, lineEvals, moveAccuracy, summarise, MARKS } from './judge.js';

// 'checkmate', 'draw' or undefined after the positions in fens.
function endOf(fens) {
  const end = gameEnd(fens);
  if (!end) return undefined;
  return end.kind === 'checkmate' ? 'checkmate' : 'draw';
}

export function gamePositions(game) {
  const start = game.startFen ?? START_FEN;
  const base = game.startFen ? `position fen ${start}` : 'position startpos';
  const out = [];
  const played = [];
  const fens = [start];
  for (let i = 0; i <= game.moves.length; i++) {
    const fen = fens[fens.length - 1];
    const entry = {
      fen,
      turn: sideToMove(fen),
      command: played.length ? `${base} moves ${played.join(' ')}` : base,
      end: endOf(fens),
    };
    out.push(entry);
    if (i === game.moves.length) break;
    const m = uciMove(fen, game.moves[i], { chess960: game.chess960 });
    if (!m) throw new Error(`${game.moves[i]} is not a legal move in ${fen}`);
    entry.san = m.san;
    entry.uci = game.moves[i];
    played.push(game.moves[i]);
    fens.push(m.after);
  }
  return out;
}

// The SAN of a line of UCI moves from fen, as far as the moves are legal.
export function lineToSan(fen, uciMoves, limit = Infinity, options = {}) {
  return lineMoves(fen, uciMoves.slice(0, limit), options).map((m) => m.san);
}

function positionEval(pos, analysis) {
  if (pos.end === 'checkmate') return { mate: 0, winner: pos.turn === 'w' ? 'b' : 'w' };
  if (pos.end === 'draw' || !analysis || !analysis.score) return { cp: 0 };
  return whiteScore(analysis.score, pos.turn);
}

// A move's judgement with its check's, if it had one: the check judged the
// move from the positions after it and after the better moves, deeper than
// the pass, so its drop stands for the move's, milder or worse.
function withCheck(j, checked) {
  if (!checked) return j;
  return { ...j, drop: checked.drop, accuracy: moveAccuracy(checked.drop), judgement: classify(checked.drop) };
}

// The better move and its line: the check's where it found one, else the pass's.
function betterLine(pos, analysis, checked) {
  if (checked?.best) return { best: checked.best, pv: checked.line ?? [checked.best] };
  if (!analysis?.best) return null;
  return { best: analysis.best, pv: analysis.pv && analysis.pv[0] === analysis.best ? analysis.pv : [analysis.best] };
}

export function buildReview(game, analyses, { lineLength = 6, confirmed } = {}) {
  const positions = gamePositions(game);
  const turns = positions.map((p) => p.turn);
  const agreed = positions.map((p, i) => Boolean(p.uci && analyses[i] && analyses[i].best === p.uci));
  const evals = lineEvals(
    positions.map((p, i) => positionEval(p, analyses[i])),
    turns,
    agreed,
  );
  const judged = judgeGame(evals, turns).map((j, i) => withCheck(j, confirmed?.get(i)));
  const moves = judged.map((j, i) => {
    const pos = positions[i];
    const move = {
      ply: i,
      san: pos.san,
      uci: pos.uci,
      mover: j.mover,
      drop: j.drop,
      accuracy: j.accuracy,
      judgement: j.judgement,
      mark: j.judgement ? MARKS[j.judgement] : '',
      eval: evals[i + 1],
    };
    const better = j.judgement ? betterLine(pos, analyses[i], confirmed?.get(i)) : null;
    if (better && better.best !== pos.uci) {
      const line = lineToSan(pos.fen, better.pv, lineLength, { chess960: game.chess960 });
      if (line.length > 0) {
        move.best = better.best;
        move.bestSan = line[0];
        move.line = line;
      }
    }
    return move;
  });
  return { moves, summary: summarise(judged), evals };
}
