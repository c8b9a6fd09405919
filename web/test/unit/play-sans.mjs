// Plays moves given in SAN into a game tree, for the tests.
import { parseMoveText } from '../../src/chess/move-text.js';

// Plays SAN moves from node id, on the main line or as a side line; returns the last node.
export function playSans(tree, id, sans, main = true) {
  let node = tree.get(id);
  for (const san of sans) {
    const move = parseMoveText(san, node.fen).move;
    node = tree.add(node.id, { san: move.san, uci: move.lan, fen: move.after }, main);
  }
  return node;
}
