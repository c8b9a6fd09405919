// The game as a tree of moves. Every node is a position; its children are
// the moves played from it, the first child being the main line and the
// others side lines. Nodes are plain data (so the tree can be stored):
//   { id, parent, children: [ids], fen, san, uci, ply, ...extra }
// ply counts half-moves from the initial position, so a node's move number
// follows from it even when the game began from a set-up position.
import { numberText, plyOf } from './rules.js';

export class GameTree {
  // chess960: the game is Chess960, whose castling the rules and the engine
  // are told (the root keeps it, so a stored tree does too).
  constructor(rootFen, { chess960 = false } = {}) {
    const root = { id: 0, parent: null, children: [], fen: rootFen, ply: plyOf(rootFen) };
    if (chess960) root.chess960 = true;
    this.nodes = new Map([[0, root]]);
    this.nextId = 1;
  }

  get root() {
    return this.nodes.get(0);
  }
  // The rules options of the game's moves: { chess960 }.
  get rules() {
    return { chess960: Boolean(this.root.chess960) };
  }
  get(id) {
    return this.nodes.get(id);
  }

  // Plays move ({ san, uci, fen }) from the node parentId; the same move
  // played again leads to the node already there. main puts it first (the
  // game's own moves), otherwise it is a side line unless it is the only one.
  add(parentId, move, main = false) {
    const parent = this.get(parentId);
    const known = parent.children.map((id) => this.get(id)).find((n) => n.uci === move.uci);
    if (known) {
      if (main) this.promote(known.id);
      return known;
    }
    const node = { ...move, id: this.nextId++, parent: parentId, children: [], ply: parent.ply + 1 };
    this.nodes.set(node.id, node);
    if (main) parent.children.unshift(node.id);
    else parent.children.push(node.id);
    return node;
  }

  // Makes the line to id the main line at its parent.
  promote(id) {
    const node = this.get(id);
    const siblings = this.get(node.parent).children;
    siblings.splice(siblings.indexOf(id), 1);
    siblings.unshift(id);
  }

  // Takes the node and everything after it out of the tree; returns its parent.
  remove(id) {
    const node = this.get(id);
    if (!node || node.parent === null) return this.root;
    const stack = [id];
    while (stack.length > 0) {
      const n = this.get(stack.pop());
      stack.push(...n.children);
      this.nodes.delete(n.id);
    }
    const parent = this.get(node.parent);
    parent.children = parent.children.filter((c) => c !== id);
    return parent;
  }

  // The nodes from the root to id, both included.
  path(id) {
    const nodes = [];
    for (let n = this.get(id); n; n = n.parent === null ? null : this.get(n.parent)) nodes.unshift(n);
    return nodes;
  }

  // The main line from id on: the node and its first children.
  line(id = 0) {
    const nodes = [];
    for (let n = this.get(id); n; n = n.children.length > 0 ? this.get(n.children[0]) : null) nodes.push(n);
    return nodes;
  }

  // True when the node lies on the main line from the root.
  isMain(id) {
    const path = this.path(id);
    return path.every((n, i) => i === 0 || this.get(n.parent).children[0] === n.id);
  }

  // The moves to id as UCI texts, as the engine's position command wants them.
  uciMoves(id) {
    return this.path(id)
      .slice(1)
      .map((n) => n.uci);
  }

  toJSON() {
    return { nodes: [...this.nodes.values()], nextId: this.nextId };
  }

  static fromJSON(data) {
    const tree = new GameTree(data.nodes[0].fen);
    tree.nodes = new Map(data.nodes.map((n) => [n.id, n]));
    tree.nextId = data.nextId;
    return tree;
  }
}

// The move number text before a node's move: "12." for White, "12…" for
// Black (or "" for Black when the number may be left out).
export const numberOf = (node, always = true, options = {}) => numberText(node.ply - 1, always, options);
