// The link's fragment: what is written is read back, FEN and PGN alike,
// with the characters a URL gives another meaning.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFragment, sharedOf, shareFragment } from '../../src/page/share.js';
import { GameTree } from '../../src/chess/game-tree.js';
import { START_FEN } from '../../src/chess/rules.js';

test('a position and a game come back from their fragment', () => {
  const table = [
    { fen: START_FEN },
    { fen: 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1' },
    {
      pgn: '[Event "Cup & Plate #1"]\n[White "A + B"]\n\n1. e4 e5 2. Nf3 {a 50% = fine; move?} Nc6 (2... d6) *',
      ply: 3,
    },
    { pgn: '1. d4 *', ply: null },
  ];
  for (const shared of table) {
    const fragment = shareFragment(shared);
    assert.match(fragment, /^#(fen|pgn)=[^#\s]*$/, fragment);
    assert.deepEqual(readFragment(fragment), shared, fragment);
  }
  assert.equal(shareFragment({ fen: START_FEN }), '#fen=rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR_w_KQkq_-_0_1');
});

test('empty tags are left out of the link', () => {
  const pgn = '[Event "?"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "-"]\n[White "Ann"]\n[Result "*"]\n\n1. e4 *\n';
  assert.equal(readFragment(shareFragment({ pgn, ply: 1 })).pgn, '[White "Ann"]\n[Result "*"]\n\n1. e4 *');
});

test('no fragment, or one of something else, opens nothing', () => {
  for (const hash of ['', '#', '#top', '#fen=', '#pgn=', '#%E0%A4%A']) assert.equal(readFragment(hash), null, hash);
  assert.equal(readFragment('#pgn=1.%20e4&ply=-2').ply, null);
});

test('what is shared: a position alone, or the game and the half-move shown on its main line', () => {
  const tree = new GameTree(START_FEN);
  assert.deepEqual(sharedOf(tree, 0, 'x'), { fen: START_FEN });
  const e4 = tree.add(0, { san: 'e4', uci: 'e2e4', fen: 'f1' }).id;
  const e5 = tree.add(e4, { san: 'e5', uci: 'e7e5', fen: 'f2' }).id;
  const c5 = tree.add(e4, { san: 'c5', uci: 'c7c5', fen: 'f3' }).id;
  assert.deepEqual(sharedOf(tree, e5, 'x'), { pgn: 'x', ply: 2 });
  assert.deepEqual(sharedOf(tree, c5, 'x'), { pgn: 'x', ply: null });
});

test('a literal "+" in a link is a plus, as in a check sign', () => {
  assert.equal(readFragment('#pgn=1.%20e4%20f5%202.%20Qh5+%20g6%20*&ply=3').pgn, '1. e4 f5 2. Qh5+ g6 *');
});
