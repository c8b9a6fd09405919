// The piece-grabbing player: a beginner's idea of chess. It mates in one
// when it can, else takes the most valuable piece it can (with its cheapest
// piece among equals), else plays any legal move at random.
//
//   const grab = grabber(seed);   grab(fen) -> the move in UCI
//   grabMove(moves, rng) -> the pick among moves ({ san, lan, piece, captured })
import { legalMoves } from '../src/chess/rules.js';

const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };

// A small generator with a 32-bit state: the same seed, the same games.
export function makeRng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function grabMove(moves, rng) {
  const any = (list) => list[Math.floor(rng() * list.length)].lan;
  const mate = moves.find((m) => m.san.endsWith('#'));
  if (mate) return mate.lan;
  const captures = moves.filter((m) => m.captured);
  if (captures.length === 0) return any(moves);
  const most = Math.max(...captures.map((m) => VALUE[m.captured]));
  const top = captures.filter((m) => VALUE[m.captured] === most);
  const cheapest = Math.min(...top.map((m) => VALUE[m.piece]));
  return any(top.filter((m) => VALUE[m.piece] === cheapest));
}

export function grabber(seed) {
  const rng = makeRng(seed);
  return (fen) => grabMove(legalMoves(fen), rng);
}
