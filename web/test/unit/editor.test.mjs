// The board editor's position: the FEN it writes keeps only the rights and
// the en passant square the pieces allow; what it reads; what it refuses
// before the engine is asked.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  editorFen,
  editorFields,
  enPassantSquares,
  positionProblems,
  possibleCastling,
  readEditorFen,
} from '../../src/editor/editor-position.js';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR';

test('castling rights the pieces allow', async (t) => {
  for (const [board, rights] of [
    [START, 'KQkq'],
    ['r3k3/8/8/8/8/8/8/4K2R', 'Kq'], // each side one rook left
    ['4k3/8/8/8/8/8/8/R3K2R', 'KQ'], // no black rooks
    ['r3k2r/8/8/8/8/8/8/R4K1R', 'kq'], // the white king has left e1
    ['R3k2R/8/8/8/8/8/8/r3K2r', ''], // rooks of the other colour on the corners
  ])
    await t.test(board, () => assert.equal(possibleCastling(board).join(''), rights));
});

test('en passant squares: a pawn just come two squares, one to take it', async (t) => {
  for (const [board, turn, squares] of [
    ['4k3/8/8/3pP3/8/8/8/4K3', 'w', ['d6']],
    ['4k3/8/8/2PpP3/8/8/8/4K3', 'w', ['d6']], // two takers, one square
    ['4k3/8/8/3p4/8/8/8/4K3', 'w', []], // no pawn beside it
    ['4k3/3p4/8/3pP3/8/8/8/4K3', 'w', []], // it cannot have come from d7: a pawn stands there
    ['4k3/8/8/8/3pP3/8/8/4K3', 'b', ['e3']],
    ['4k3/8/8/8/3pP3/8/8/4K3', 'w', []], // the wrong side to move
  ])
    await t.test(`${board} ${turn}`, () => assert.deepEqual(enPassantSquares(board, turn), squares));
});

test('the FEN written keeps only what the pieces allow', async (t) => {
  const fen = (state) => editorFen({ half: 0, full: 1, ...state });
  await t.test('all rights with all rooks home', () =>
    assert.equal(fen({ board: START, turn: 'w', castling: 'KQkq', ep: '-' }), `${START} w KQkq - 0 1`),
  );
  await t.test('a right without its rook is dropped', () =>
    assert.equal(
      fen({ board: '4k3/8/8/8/8/8/8/4K2R', turn: 'b', castling: 'KQ', ep: '-' }),
      '4k3/8/8/8/8/8/8/4K2R b K - 0 1',
    ),
  );
  await t.test('a right not wanted stays out', () =>
    assert.equal(fen({ board: START, turn: 'w', castling: 'Qk', ep: '-' }), `${START} w Qk - 0 1`),
  );
  await t.test('an en passant square no pawn can take on is dropped', () =>
    assert.equal(
      fen({ board: '4k3/8/8/3p4/8/8/8/4K3', turn: 'w', castling: '', ep: 'd6' }),
      '4k3/8/8/3p4/8/8/8/4K3 w - - 0 1',
    ),
  );
  await t.test('one that can is kept', () =>
    assert.equal(
      fen({ board: '4k3/8/8/3pP3/8/8/8/4K3', turn: 'w', castling: '', ep: 'd6' }),
      '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1',
    ),
  );
});

test('a typed FEN', async (t) => {
  await t.test('the board alone is White to move, no rights', () =>
    assert.deepEqual(readEditorFen('4k3/8/8/8/8/8/8/4K3').state, {
      board: '4k3/8/8/8/8/8/8/4K3',
      turn: 'w',
      castling: '',
      ep: '-',
      half: 0,
      full: 1,
    }),
  );
  for (const [text, why] of [
    ['4k3/8/8/8/8/8/4K3 w - - 0 1', /eight ranks/],
    ['4k3/8/8/8/8/8/8/4K4 w - - 0 1', /rank 1/],
    ['4k3/8/8/8/8/8/8/4X3 w - - 0 1', /rank 1/],
    ['4k3/8/8/8/8/8/8/4K3 x - - 0 1', /side to move/],
    ['4k3/8/8/8/8/8/8/4K3 w QK - 0 1', /castling/],
    ['4k3/8/8/8/8/8/8/4K3 w - e4 0 1', /en passant/],
    ['4k3/8/8/8/8/8/8/4K3 w - - 0 0', /move counts/],
  ])
    await t.test(`refused: ${text}`, () => assert.match(readEditorFen(text).error, why));
});

test('what is plainly wrong is said before the engine is asked', async (t) => {
  for (const [board, turn, said] of [
    ['8/8/8/8/8/8/8/8', 'w', [/White has no king/, /Black has no king/]],
    ['4k3/8/8/8/8/8/8/3KK3', 'w', [/White has 2 kings/]],
    ['P3k3/8/8/8/8/8/8/4K2p', 'w', [/first or last rank \(a8, h1\)/]],
    ['4k3/pppppppp/p7/8/8/8/8/4K3', 'w', [/Black has 9 pawns/]],
    ['4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3', 'w', []], // eight pawns each: the most there may be
    ['4k3/8/8/8/8/8/8/4K2R', 'b', []],
    ['4k2R/8/8/8/8/8/8/4K3', 'w', [/Black is in check with White to move/]],
    ['4k2R/8/8/8/8/8/8/4K3', 'b', []], // in check, and to move: a legal position
  ]) {
    await t.test(`${board} ${turn}`, () => {
      const problems = positionProblems({ board, turn });
      assert.equal(problems.length, said.length, problems.join('; '));
      said.forEach((re, i) => assert.match(problems[i], re));
    });
  }
});

// The fields drawn for a position: after 1.e4 d5 2.e5 f5, with the white
// king moved off e1 and back (no White rights wanted) and Black's kingside
// rook gone.
test("the editor's fields", async (t) => {
  const pos = {
    board: 'rnbqkbn1/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR',
    turn: 'w',
    castling: 'kq',
    ep: 'f6',
  };
  const fields = editorFields(pos);
  await t.test('the FEN keeps what the pieces allow', () =>
    assert.equal(fields.fen, 'rnbqkbn1/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w q f6 0 1'),
  );
  await t.test('the rights possible', () =>
    assert.deepEqual(
      fields.castling.filter((c) => c.possible).map((c) => c.right),
      ['K', 'Q', 'q'],
    ),
  );
  await t.test('the rights ticked', () =>
    assert.deepEqual(
      fields.castling.filter((c) => c.checked).map((c) => c.right),
      ['q'],
    ),
  );
  await t.test('the en passant squares', () => assert.deepEqual(fields.epSquares, ['d6', 'f6']));
  await t.test('the en passant square chosen', () => assert.equal(fields.ep, 'f6'));
  await t.test('with Black to move, none', () => assert.deepEqual(editorFields({ ...pos, turn: 'b' }).epSquares, []));
  await t.test('and none chosen', () => assert.equal(editorFields({ ...pos, turn: 'b' }).ep, '-'));
});
