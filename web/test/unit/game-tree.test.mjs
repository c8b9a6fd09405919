// The game tree: the main line and side lines, undo, storing, move numbers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GameTree, numberOf } from '../../src/chess/game-tree.js';
import { START_FEN } from '../../src/chess/rules.js';
import { playSans } from './play-sans.mjs';

test('a game with a side line, played on and taken back', async (t) => {
  const tree = new GameTree(START_FEN);
  const e5 = playSans(tree, 0, ['e4', 'e5', 'Nf3']);
  const c5 = playSans(tree, 1, ['c5', 'Nf3'], false); // a side line at Black's first move
  await t.test('the main line follows the first children', () =>
    assert.deepEqual(
      tree
        .line()
        .map((n) => n.san)
        .slice(1),
      ['e4', 'e5', 'Nf3'],
    ),
  );
  await t.test('a move from an earlier position starts a side line', () => assert.equal(tree.isMain(c5.id), false));
  await t.test('the moves before it stay on the main line', () => assert.equal(tree.isMain(e5.id), true));
  await t.test('the moves to a side-line node, for the engine', () =>
    assert.deepEqual(tree.uciMoves(c5.id), ['e2e4', 'c7c5', 'g1f3']),
  );

  const again = playSans(tree, 1, ['c5'], false);
  await t.test('the same move again leads to the node already there', () =>
    assert.equal(again.id, tree.get(c5.parent).id),
  );
  await t.test('the same move again adds no child', () => assert.equal(tree.get(1).children.length, 2));

  tree.add(1, { san: 'c5', uci: 'c7c5', fen: again.fen }, true);
  await t.test('a game move played where a side line was makes it the main line', () =>
    assert.equal(tree.line().map((n) => n.san)[2], 'c5'),
  );

  const back = tree.remove(c5.id);
  await t.test('undo gives the position before the move', () => assert.equal(back.id, again.id));
  await t.test('undo leaves that position without a move after it', () => assert.equal(back.children.length, 0));
  await t.test('undo takes the move out', () => assert.equal(tree.get(c5.id), undefined));

  const copy = GameTree.fromJSON(JSON.parse(JSON.stringify(tree)));
  await t.test('stored and read back, it is the same tree', () => assert.deepEqual(copy.toJSON(), tree.toJSON()));
  await t.test('stored and read back, it numbers on', () =>
    assert.equal(copy.add(0, { san: 'd4', uci: 'd2d4', fen: 'x' }).id, tree.nextId),
  );
});

test('move numbers from a set-up position (110… Kd7 111. Kd2)', async (t) => {
  const late = new GameTree('4k3/8/8/8/8/8/8/4K3 b - - 0 110');
  const k = playSans(late, 0, ['Kd7', 'Kd2']);
  await t.test("Black's move", () => assert.equal(numberOf(late.get(k.parent)), '110…'));
  await t.test("White's move after it", () => assert.equal(numberOf(k), '111.'));
});
