// The game model: take back gives both clocks back; a clock game going on
// gets no engine help.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  isLiveClockGame,
  newGame,
  playGameMove,
  premoveOf,
  readTimeControl,
  resign,
  takeBack,
} from '../../src/chess/game.js';
import { findMove } from '../../src/chess/rules.js';

const move = (game, from, to) => playGameMove(game, findMove(game.tree.get(game.tip).fen, from, to), (game.at += 1000));

test('eight moves taken back at 3+2 leave both clocks at 3:00', () => {
  const game = newGame({ userColor: 'w', timeControl: readTimeControl('clock 180000 2000'), now: 0 });
  game.at = 0;
  for (let i = 0; i < 8; i++) {
    move(game, 'e2', 'e4');
    move(game, 'e7', 'e5');
    takeBack(game, game.at);
  }
  assert.deepEqual(game.clock.left, { w: 180000, b: 180000 });
});

test('a take back gives the clocks as they were before the move', () => {
  const game = newGame({ userColor: 'w', timeControl: readTimeControl('clock 60000 0'), now: 0 });
  game.at = 0;
  move(game, 'e2', 'e4');
  move(game, 'e7', 'e5');
  const before = { ...game.clock.left };
  move(game, 'g1', 'f3');
  move(game, 'b8', 'c6');
  takeBack(game, game.at);
  assert.deepEqual(game.clock.left, before);
});

test('1+0 reads as a clock without increment', () => {
  assert.deepEqual(readTimeControl('clock 60000 0'), { kind: 'clock', baseMs: 60000, incMs: 0, text: 'clock 60000 0' });
});

test('a clock game going on gets no engine help; once ended it does', async (t) => {
  const game = newGame({ userColor: 'w', timeControl: readTimeControl('clock 180000 0'), now: 0 });
  await t.test('going on', () => assert.equal(isLiveClockGame(game), true));
  resign(game, 1000);
  await t.test('resigned', () => assert.equal(isLiveClockGame(game), false));
});

test('a game a move at a time is not a clock game', () => {
  assert.equal(
    isLiveClockGame(newGame({ userColor: 'w', timeControl: readTimeControl('movetime 2000'), now: 0 })),
    false,
  );
});

test('a game without an error is about 100 % accurate', async () => {
  const { summarise, judgeGame } = await import('../../src/review/judge.js');
  const evals = [{ cp: 20 }, { cp: 25 }, { cp: 20 }, { cp: 30 }, { cp: 25 }];
  const s = summarise(judgeGame(evals, ['w', 'b', 'w', 'b']));
  assert.ok(s.w.accuracy > 99 && s.b.accuracy > 99, `${s.w.accuracy}, ${s.b.accuracy}`);
});

// Moving ahead while Ostrel thinks is offered only on the game's last move:
// a premove made while looking at an earlier one would be played blind.
test('a premove is offered at the last move of a game going on, and only there', async (t) => {
  const game = newGame({ userColor: 'w', timeControl: readTimeControl('movetime 1000'), now: 0 });
  game.at = 0;
  move(game, 'e2', 'e4');
  const page = { mode: 'play', premoves: true, ready: true };
  await t.test('at the last move, while Ostrel thinks', () =>
    assert.deepEqual(premoveOf(game, page), { color: 'w', before: game.tree.get(game.tree.root.id).fen }),
  );
  await t.test('not with premoves off', () => assert.equal(premoveOf(game, { ...page, premoves: false }), null));
  game.view = game.tree.root.id;
  await t.test('not while the player looks at an earlier move', () => assert.equal(premoveOf(game, page), null));
  game.view = game.tip;
  resign(game, 2000);
  await t.test('not once the game is over', () => assert.equal(premoveOf(game, page), null));
});
