// PGN in and out: the moves and side lines written with their numbers and
// read back, what a round trip keeps, the games of a file, the errors with
// where and what, and hostile text read or refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GameTree, numberOf } from '../../src/chess/game-tree.js';
import { exportPgn, importPgn, listGames, PgnError } from '../../src/chess/pgn.js';
import { START_FEN } from '../../src/chess/rules.js';
import { playSans } from './play-sans.mjs';
import { hostileTexts, MB } from './pgn-hostile.mjs';

const errorOf = (text, index) => {
  try {
    importPgn(text, index);
  } catch (e) {
    return e instanceof PgnError ? e.message : `not a PgnError: ${e}`;
  }
  return null;
};
const roundTrip = (text) => {
  const read = importPgn(text);
  return importPgn(exportPgn(read.tree, read.headers));
};
// The node reached by following SANs from the root, side lines included.
const at = (tree, ...sans) =>
  sans.reduce((node, san) => node && tree.get(node.children.find((id) => tree.get(id).san === san)), tree.root);

// --- The moves and side lines written, and read back ----------------------------------
// Passes when text holds part, and shows the text when it does not.
const contains = (text, part) => assert.ok(text.includes(part), `${JSON.stringify(part)} not in:\n${text}`);
{
  const tree = new GameTree(START_FEN);
  playSans(tree, 0, ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5']);
  playSans(tree, 1, ['Nf6', 'Nc3'], false);
  const text = exportPgn(tree, { White: 'You', Black: 'Ostrel "2"', Result: '*' });
  test('a quote in a tag is escaped in the export', () => contains(text, '[Black "Ostrel \\"2\\""]'));
  test('the moves and a side line are written', () => contains(text, '1. e4 e5 (1... Nf6 2. Nc3) 2. Nf3 Nc6 3. Bb5 *'));
  const back = importPgn(text);
  test('read back, the main line is the same', () =>
    assert.deepEqual(
      back.tree.line().map((n) => n.uci),
      tree.line().map((n) => n.uci),
    ));
  test('read back, the tags are the same', () => assert.equal(back.headers.Black, 'Ostrel "2"'));
}

test('a backslash in a tag is escaped, and the file reads back', () => {
  const tree = new GameTree(START_FEN);
  playSans(tree, 0, ['d4']);
  const text = exportPgn(tree, { Site: 'C:\\games\\', White: 'A "B" \\ C', Result: '*' });
  contains(text, '[Site "C:\\\\games\\\\"]');
  const back = importPgn(text).headers;
  assert.deepEqual([back.Site, back.White], ['C:\\games\\', 'A "B" \\ C']);
});

test("Black's move after a comment is numbered again", () => {
  const tree = new GameTree(START_FEN);
  playSans(tree, 0, ['e4', 'e5', 'Nf3']);
  tree.get(tree.line()[1].id).comment = 'central';
  assert.equal(exportPgn(tree, { Result: '*' }).trim().split('\n').pop(), '1. e4 { central } 1... e5 2. Nf3 *');
});
// After a side line the main line goes on with its move number, Black's
// too: "1... e5" resumes the game after "(1. d4 d5)".
for (const [main, sides, want] of [
  [['e4', 'e5', 'Nf3'], [[0, ['d4', 'd5']]], '1. e4 (1. d4 d5) 1... e5 2. Nf3 *'],
  [['e4', 'e5', 'Nf3', 'Nc6'], [[2, ['f4', 'exf4']]], '1. e4 e5 2. Nf3 (2. f4 exf4) 2... Nc6 *'],
  [
    ['e4', 'e5', 'Nf3'],
    [
      [1, ['c5']],
      [1, ['e6']],
    ],
    '1. e4 e5 (1... c5) (1... e6) 2. Nf3 *',
  ],
  [['d4', 'd5'], [[0, ['e4', 'e5', 'Nf3']]], '1. d4 (1. e4 e5 2. Nf3) 1... d5 *'],
])
  test(`side lines numbered as written: ${want}`, () => {
    const tree = new GameTree(START_FEN);
    playSans(tree, 0, main);
    for (const [at, sans] of sides) playSans(tree, at, sans, false);
    assert.equal(exportPgn(tree, { Result: '*' }).trim().split('\n').pop(), want);
  });

test('a set-up position, comments, glyphs and side lines are read or skipped', async (t) => {
  const read = importPgn(
    `[Event "x"]\n[FEN "4k3/8/8/8/8/8/8/R3K3 w Q - 0 30"]\n\n30. O-O-O {castles} Kf7 $1 (30... Ke7 31. Rd2) 31. Kb1!? 1-0`,
  );
  await t.test('the main line', () =>
    assert.deepEqual(
      read.tree
        .line()
        .slice(1)
        .map((n) => n.san),
      ['O-O-O', 'Kf7', 'Kb1'],
    ),
  );
  await t.test('the result', () => assert.equal(read.headers.Result, '1-0'));
  await t.test('the move number from the FEN', () => assert.equal(numberOf(read.last), '31.'));
});

// Castling written with zeros, as old files and the move box's hint write it.
for (const [text, want] of [
  ['1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 0-0 *', ['O-O', 'O-O']],
  ['1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 4.0-0 Nf6 5.d3 0-0+ *', ['O-O', 'O-O']],
  ['[FEN "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"]\n\n1. 0-0-0 0-0 *', ['O-O-O', 'O-O']],
])
  test(`castling with zeros: ${text.split('\n').pop()}`, () =>
    assert.deepEqual(
      importPgn(text)
        .tree.line()
        .map((n) => n.san)
        .filter((san) => san?.startsWith('O-O')),
      want,
    ));

// A FEN tag holding a castling right or an en passant square its pieces do
// not allow: imported without it, and what went is said.
for (const [fen, root, dropped] of [
  [
    'r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1',
    'r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1',
    ['castling right Q: no White rook on a1', 'castling right k: no Black rook on h8'],
  ],
  [
    '4k2r/8/8/8/8/8/4K3/R6R w KQk - 0 1',
    '4k2r/8/8/8/8/8/4K3/R6R w k - 0 1',
    [
      'castling right K: the White king is not on its first rank',
      'castling right Q: the White king is not on its first rank',
    ],
  ],
  [
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1',
    'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1',
    ['en passant square e3: no pawn can take on it'],
  ],
  ['rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3', null, []], // d4 can take on e3
])
  test(`a FEN tag's impossible rights dropped: ${fen}`, async (t) => {
    const read = importPgn(`[FEN "${fen}"]\n\n*`);
    await t.test('the position', () => assert.equal(read.tree.root.fen, root ?? fen));
    await t.test('what went', () => assert.deepEqual(read.dropped, dropped));
  });

// A comment of millions of words (a pasted log, an engine dump) is written
// back out whole, not lost to the stack.
test('a comment of a million words is written back', () => {
  const words = 1000000;
  const read = importPgn(`1. e4 {${'w '.repeat(words)}} e5 *`);
  const text = exportPgn(read.tree, read.headers);
  assert.equal(text.match(/\bw\b/g).length, words);
  assert.match(text, /\} 1\.\.\. e5 \*/);
});

test('a broken PGN says where', () =>
  assert.equal(
    errorOf('[Event "x"]\n\n1. e4 e5\n2. Nf3 Nxe9 3. Bb5'),
    'line 4, column 8: "Nxe9" is not a legal move for Black at move 2',
  ));

test('lines are kept within 80 characters', () => {
  const long = new GameTree(START_FEN);
  playSans(long, 0, Array(20).fill(['Nf3', 'Nf6', 'Ng1', 'Ng8']).flat().slice(0, 60));
  assert.deepEqual(
    exportPgn(long, {})
      .split('\n')
      .filter((l) => l.length > 80),
    [],
  );
});

// --- What a round trip keeps ---------------------------------------------------------
const annotated = `[Event "Annotated"]
[Result "1-0"]

{ The Scotch } 1. e4 { [%clk 0:03:00] [%eval 0.31] [%cal Ge2e4,Rd1h5] [%csl Yd4] central [%emt 0:00:02] } e5 $1
(1... c5 $2 { the Sicilian } 2. Nf3 (2. c3 { Alapin } d5) ({ quieter } 2. Nc3 Nc6 (2... e6)))
2. Nf3 Nc6?! 3. d4 exd4 4. Nxd4 1-0`;
const back = roundTrip(annotated).tree;
const kept = [
  ['the comment before the first move', () => back.root.comment, 'The Scotch'],
  ["a move's comment, an unknown command left in it", () => at(back, 'e4').comment, 'central [%emt 0:00:02]'],
  ['the clock time', () => at(back, 'e4').clock, '0:03:00'],
  ['the evaluation', () => at(back, 'e4').eval, '0.31'],
  [
    'arrows and circles',
    () => JSON.stringify(at(back, 'e4').shapes),
    '[{"brush":"green","orig":"e2","dest":"e4"},{"brush":"red","orig":"d1","dest":"h5"},{"brush":"yellow","orig":"d4"}]',
  ],
  ['a NAG', () => JSON.stringify(at(back, 'e4', 'e5').nags), '[1]'],
  ['a glyph as its NAG', () => JSON.stringify(at(back, 'e4', 'e5', 'Nf3', 'Nc6').nags), '[6]'],
  ["a side line's comment", () => at(back, 'e4', 'c5').comment, 'the Sicilian'],
  ["a nested side line's comment", () => at(back, 'e4', 'c5', 'c3').comment, 'Alapin'],
  ["a comment before a side line's first move", () => at(back, 'e4', 'c5', 'Nc3').before, 'quieter'],
  ['a side line inside a side line inside a side line', () => at(back, 'e4', 'c5', 'Nc3', 'e6')?.san, 'e6'],
  [
    'the main line stays first',
    () =>
      back
        .line()
        .map((n) => n.san)
        .join(' '),
    ' e4 e5 Nf3 Nc6 d4 exd4 Nxd4',
  ],
];
for (const [name, get, want] of kept) test(`round trip keeps ${name}`, () => assert.equal(get(), want));
test('a second export is the first one', () => {
  const once = importPgn(annotated);
  const text = exportPgn(once.tree, once.headers);
  const twice = importPgn(text);
  assert.equal(exportPgn(twice.tree, twice.headers), text);
});

// --- Tags ------------------------------------------------------------------------------
{
  const read = importPgn('[Event "Two\nlines"]\n[Black "Ostrel \\"2\\""]\n\n1. e4 *');
  const text = exportPgn(read.tree, read.headers);
  test('a tag value with a line break is written on one line', () =>
    assert.equal(
      text.split('\n').find((l) => l.startsWith('[Event')),
      '[Event "Two lines"]',
    ));
  test('a quote in a tag value is escaped', () =>
    assert.equal(
      text.split('\n').find((l) => l.startsWith('[Black')),
      '[Black "Ostrel \\"2\\""]',
    ));
}

// --- A file of several games ---------------------------------------------------------------
{
  const file =
    '[White "A"]\n[Black "B"]\n\n1. e4 e5 1-0\n\n[White "C"]\n\n1. d4 *\n\n[White "D"]\n\n1. c4 c5 2. Nc3 0-1\n';
  test('every game of a file is listed with its tags', () =>
    assert.deepEqual(
      listGames(file).map((g) => g.headers.White),
      ['A', 'C', 'D'],
    ));
  test('any game of the file can be read', () =>
    assert.equal(
      importPgn(file, 2)
        .tree.line()
        .map((n) => n.san)
        .join(' '),
      ' c4 c5 Nc3',
    ));
  test('the games are listed with the game read', () => assert.equal(importPgn(file, 1).games.length, 3));
  test('games without tags are split at their results', () =>
    assert.equal(listGames('1. e4 1-0 1. d4 0-1 1. c4 *').length, 3));
  test('text that cannot be read lists no game', () => assert.deepEqual(listGames('1. e4 { open'), []));
}

// --- Errors say where and what ---------------------------------------------------------------
const errors = [
  ['an empty text', ' \n ', 'No game found in the text.'],
  ['an unclosed comment', '1. e4 { oops e5', 'line 1, column 7: a comment opened with "{" is not closed with "}"'],
  [
    'an unclosed side line',
    '1. e4 e5\n2. Nf3 (2. f4 exf4 *',
    'line 2, column 8: a side line opened with "(" is not closed with ")" before the result *',
  ],
  [
    'an unclosed side line at the end',
    '1. e4 e5 (1... c5',
    'line 1, column 10: a side line opened with "(" is not closed with ")"',
  ],
  ['a ")" too many', '1. e4 e5) *', 'line 1, column 9: a ")" with no side line open'],
  [
    'a side line before any move',
    '(1. e4) 1. d4 *',
    'line 1, column 1: a side line "(" before any move it could replace',
  ],
  [
    'an illegal move with its number',
    '[Event "x"]\n\n1. e4 e5\n2. Nf3 Nxe9 3. Bb5',
    'line 4, column 8: "Nxe9" is not a legal move for Black at move 2',
  ],
  [
    'a checkmate scored as a win for the mated side',
    '1. f3 e5 2. g4 Qh4# 1-0',
    'line 1, column 21: the result 1-0 contradicts the moves: White is checkmated after Qh4#',
  ],
  [
    'a stalemate scored as a win',
    '[FEN "7k/5K2/4Q3/8/8/8/8/8 w - - 0 1"]\n\n1. Qg6 1-0',
    'line 3, column 8: the result 1-0 contradicts the moves: Black is stalemated after Qg6',
  ],
  [
    'a result unlike the Result tag',
    '[Result "0-1"]\n\n1. e4 1-0',
    'line 3, column 7: the moves end with 1-0, but the Result tag says 0-1',
  ],
  [
    'a FEN whose side not to move is in check',
    '[FEN "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1"]\n\n1. Kd1 *',
    'The FEN tag is not a legal position: Black is in check with White to move',
  ],
  ['a tag without its closing bracket', '[Event "x"\n1. e4 *', 'line 1, column 1: the tag Event does not end with "]"'],
  [
    'a result inside a side line',
    '1. e4 (1. d4 1-0) *',
    'line 1, column 7: a side line opened with "(" is not closed with ")" before the result 1-0',
  ],
];
for (const [name, text, want] of errors)
  test(`an error says where and what: ${name}`, () => assert.equal(errorOf(text), want));
test('a mate with its right result is accepted', () => assert.equal(errorOf('1. f3 e5 2. g4 Qh4# 0-1'), null));

// --- Hostile text, 1 MB each ----------------------------------------------------------------
// Each is read or refused with a PgnError, never another exception. That it
// takes time in proportion to its length is measured by tools/pgn-speed.mjs
// (the old reader took 1.4 s on 40,000 characters of an unclosed comment,
// growing with the square of the length: a megabyte here would take minutes
// and run the unit tests out of their time).
for (const [name, text] of hostileTexts(MB))
  test(`a megabyte of ${name} is read or refused`, () => {
    try {
      importPgn(text);
    } catch (e) {
      if (!(e instanceof PgnError)) throw e;
    }
  });
