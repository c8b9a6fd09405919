// A number per tree, so a game imported in place of another of the same
// length still redraws the move list and is announced again.
const treeIds = new WeakMap();
let treeCount = 0;

export function treeId(tree) {
  if (!treeIds.has(tree)) treeIds.set(tree, ++treeCount);
  return treeIds.get(tree);
}
