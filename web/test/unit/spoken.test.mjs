// Moves in words for a screen reader, and the announcement of a move.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { announceMove, sanToWords } from '../../src/view/spoken.js';

test('moves in words', () => {
  const table = [
    ['e4', 'pawn e4'],
    ['exd5', 'e takes d5'],
    ['Nf3', 'knight f3'],
    ['Nbd7', 'knight from b d7'],
    ['R1xe2+', 'rook from 1 takes e2, check'],
    ['O-O', 'castles short'],
    ['O-O-O+', 'castles long, check'],
    ['exd8=Q#', 'e takes d8, promotes to queen, checkmate'],
    ['b8=N', 'pawn b8, promotes to knight'],
    ['Qh4xe1', 'queen from h4 takes e1'],
  ];
  for (const [san, words] of table) assert.equal(sanToWords(san), words, san);
});

test('a move announced', () => {
  assert.equal(
    announceMove({ number: 12, color: 'b', san: 'Qxf7#', byName: 'Ostrel' }),
    '12… Ostrel: queen takes f7, checkmate.',
  );
  assert.equal(announceMove({ number: 1, color: 'w', san: 'e4' }), '1. White: pawn e4.');
});
