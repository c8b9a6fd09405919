// The clock's arithmetic and how it is shown; a flag that falls, lost or
// drawn by the material left.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GameClock, formatClock } from '../../src/chess/clock.js';
import { checkFlag, newGame, readTimeControl } from '../../src/chess/game.js';

test('a clock of 1 minute + 1 s, two turns played', async (t) => {
  const clock = new GameClock(60000, 1000);
  clock.start('w', 1000);
  await t.test('the side to move runs', () => assert.equal(clock.remaining('w', 4000), 57000));
  await t.test('the other side does not', () => assert.equal(clock.remaining('b', 4000), 60000));
  clock.press(4000); // White used 3 s, gains 1 s
  clock.press(5700); // Black used 1.7 s, gains 1 s
  await t.test('White is charged its turn and gains the increment', () => assert.equal(clock.left.w, 58000));
  await t.test('Black is charged its turn and gains the increment', () => assert.equal(clock.left.b, 59300));
  await t.test("then it is White's clock that runs", () => assert.equal(clock.running, 'w'));
  await t.test('the flag does not fall before the time is spent', () =>
    assert.equal(clock.flagged(5700 + 57999), null),
  );
  await t.test('the flag falls when the time is spent', () => assert.equal(clock.flagged(5700 + 58000), 'w'));

  const stored = GameClock.restore(JSON.parse(JSON.stringify(clock.snapshot(6700))), 100);
  await t.test('a stored clock goes on from where it was', () => assert.equal(stored.remaining('w', 100), 57000));
  await t.test('a stored clock runs on', () => assert.equal(stored.remaining('w', 1100), 56000));
  await t.test("a stored clock keeps the other side's time", () => assert.equal(stored.left.b, 59300));
});

test('no increment for a side whose flag fell', () => {
  const flagged = new GameClock(1000, 5000);
  flagged.start('w', 0);
  flagged.press(1500);
  assert.equal(flagged.left.w, -500);
});

test('a new game starts with the whole time, whatever the time source says', () => {
  const fresh = new GameClock(60000, 1000);
  fresh.start('w', 99000); // a new game long after the page was loaded
  assert.equal(fresh.remaining('w', 99000), 60000);
});

for (const [ms, text] of [
  [60000, '1:00'],
  [59999, '0:59'],
  [605000, '10:05'],
  [9999, '0:09.9'],
  [-5, '0:00.0'],
])
  test(`${ms} ms is shown as ${text}`, () => assert.equal(formatClock(ms), text));

// The side to move runs out of time; the result depends on the other side's
// material (and, for one knight or bishops, on what the loser could block with).
const FLAGS = [
  ['4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1', '1/2-1/2', 'a lone king'],
  ['4k3/8/8/2n5/8/8/8/4K3 w - - 0 1', '1/2-1/2', 'king and knight against a lone king'],
  ['4k3/8/8/2b5/8/8/8/R3K3 w - - 0 1', '1/2-1/2', 'king and bishop against king and rook'],
  ['4k3/8/8/2b1b3/8/8/8/R3K2Q w - - 0 1', '1/2-1/2', 'two bishops on one colour against rook and queen'],
  ['4K3/8/8/8/8/8/3qp3/4k3 b - - 0 1', '1/2-1/2', 'a lone king, Black flagged'],
  ['R3K3/8/8/8/8/8/3qp3/4k3 b - - 0 1', '1-0', 'king and rook, Black flagged'],
  ['4k3/4p3/8/8/8/8/8/4K3 w - - 0 1', '0-1', 'king and pawn'],
  ['r3k3/8/8/8/8/8/8/4K3 w - - 0 1', '0-1', 'king and rook'],
  ['4k3/8/8/2n5/8/8/8/R3K3 w - - 0 1', '0-1', 'king and knight against king and rook (the rook can block)'],
  ['4k3/8/8/2n5/8/8/8/3QK3 w - - 0 1', '1/2-1/2', 'king and knight against king and queen (a queen never boxes in)'],
  ['4k3/8/8/2b5/8/8/4P3/4K3 w - - 0 1', '0-1', 'king and bishop against king and pawn (the pawn can block)'],
  ['4k3/8/8/2b1b3/8/8/8/4K3 w - - 0 1', '1/2-1/2', 'two bishops on one colour against a lone king'],
  ['4k3/8/8/2bb4/8/8/8/4K3 w - - 0 1', '0-1', 'bishops on both colours'],
];
const flagGame = (fen) => newGame({ fen, userColor: 'w', timeControl: readTimeControl('clock 1000 0'), now: 0 });
for (const [fen, result, what] of FLAGS)
  test(`a flag falls against ${what}: ${result}`, async (t) => {
    const game = flagGame(fen);
    const fell = checkFlag(game, 1000);
    await t.test('the flag falls', () => assert.equal(fell, true));
    await t.test(`the result is ${result}`, () => assert.equal(game.result?.result, result));
  });

test('a flag against a side that cannot mate', async (t) => {
  const game = flagGame('4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1');
  const early = checkFlag(game, 999);
  const fell = checkFlag(game, 1000);
  await t.test('not before the time is spent', () => assert.equal(early, false));
  await t.test('when it is spent', () => assert.equal(fell, true));
  await t.test('the end says the other side cannot mate', () => assert.match(game.result.text, /cannot mate/));
  await t.test('the Result tag is a draw', () => assert.equal(game.headers.Result, '1/2-1/2'));
});
