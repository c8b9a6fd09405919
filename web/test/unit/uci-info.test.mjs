// The engine's info lines: the fields read, scores from White's side, and
// the figure and share of the evaluation bar.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { barScore, pawns } from '../../src/view/eval-bar.js';
import { formatScore, parseInfo, whiteScore, whiteShare } from '../../src/engine/uci-info.js';

const info = parseInfo('info depth 7 seldepth 12 time 40 nodes 12345 nps 300000 score cp -93 pv d7d5 d2d4');
const mate = parseInfo('info depth 9 score mate 3 pv h5f7');

test('an info line is read', async (t) => {
  await t.test('the depth', () => assert.equal(info.depth, 7));
  await t.test('the nodes', () => assert.equal(info.nodes, 12345));
  await t.test('the score', () => assert.equal(info.score.cp, -93));
  await t.test('the line', () => assert.deepEqual(info.pv, ['d7d5', 'd2d4']));
});

test("scores from White's side and the bar's share", async (t) => {
  await t.test("Black's mate in 3 is -M3", () => assert.equal(formatScore(whiteScore(mate.score, 'b')), '-M3'));
  await t.test("Black's -93 is +0.93", () => assert.equal(formatScore(whiteScore(info.score, 'b')), '+0.93'));
  await t.test("White's mate fills the bar", () => assert.equal(whiteShare({ mate: 2 }), 1));
  await t.test('an equal score is half', () => assert.equal(whiteShare({ cp: 0 }), 0.5));
  await t.test('three pawns down is under a third', () => {
    const share = whiteShare({ cp: -300 });
    assert.ok(share < 0.3, `the share is ${share}`);
  });
});

for (const [cp, text] of [
  [-74, '-0.7'],
  [74, '+0.7'],
  [4, '0.0'],
  [-4, '0.0'],
  [1234, '+12'],
  [-995, '-10'],
])
  test(`the bar's figure for ${cp} cp is ${text}, signed as the score`, () => assert.equal(pawns(cp), text));

// On a checkmate the engine gives no score: the bar is all the winner's, and says the result.
for (const [fen, share, said] of [
  ['rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', 0, '0-1'], // White mated
  ['7k/5QQ1/8/8/8/8/8/K7 b - - 0 1', 1, '1-0'],
])
  test(`the bar on a checkmate: ${said}`, () => {
    const score = barScore(fen, null);
    assert.deepEqual([whiteShare(score), formatScore(score)], [share, said]);
  });
test("the bar elsewhere keeps the engine's score", () =>
  assert.deepEqual(barScore('7k/5Q2/8/8/8/8/8/K7 b - - 0 1', { cp: 900 }), { cp: 900 }));
