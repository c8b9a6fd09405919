// The page's levels: the engine's UCI_Elo with the ratings its calibration
// measured (the README's table), what a saved level becomes, and what goes
// to the engine with its move.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { FULL_STRENGTH, LEVELS, levelOf, levelSearch, levelState } from '../../src/level-picker.js';
import { newGame, readTimeControl } from '../../src/game.js';

// The README's calibration rows: UCI_Elo, opponent, Elo difference and its 95 % margin.
const rows = readFileSync(new URL('../../../README.md', import.meta.url), 'utf8')
  .split('\n')
  .map((l) => /^\| (-?\d+|full strength)[^|]*\| (\w+) (-?\d+) \|.*\| ([+-]\d+) ± (\d+) \|$/.exec(l))
  .filter(Boolean)
  .map(([, elo, who, against, diff, margin]) => ({ elo, who, against, diff: Number(diff), margin: Number(margin) }));

// Each level's rating as the README measured it: against stockfish at the
// same UCI_Elo, or chained down the ladder from the 1400 level.
function measured(elo) {
  const anchor = rows.find(
    (r) => r.elo === String(elo ?? 2075) && r.who === 'stockfish' && r.against === String(elo ?? 2075),
  );
  if (anchor) return { rating: Number(anchor.against) + anchor.diff, error: anchor.margin };
  const top = rows.find((r) => r.elo === '1400' && r.who === 'stockfish');
  let rating = 1400 + top.diff;
  let variance = top.margin ** 2;
  for (let at = 1400; at > elo;) {
    const step = rows.find((r) => r.elo === String(at) && r.who === 'Ostrel');
    rating -= step.diff;
    variance += step.margin ** 2;
    at = Number(step.against);
  }
  return { rating, error: Math.sqrt(variance) };
}

test('each level shows the rating the README measured for its UCI_Elo', async (t) => {
  for (const level of LEVELS) {
    const m = measured(level.elo);
    await t.test(
      `level ${level.level} (${level.elo ?? 'no limit'}): about ${Math.round(m.rating)} ± ${Math.round(m.error)}`,
      () =>
        assert.ok(
          Math.abs(level.rating - m.rating) <= 5 && Math.abs(level.error - m.error) <= 5,
          `shown ${level.rating} ± ${level.error}`,
        ),
    );
  }
});

test('the levels rise from the bottom of the range to no limit', async (t) => {
  await t.test('the lowest is the bottom of UCI_Elo', () => assert.equal(LEVELS[0].elo, -2350));
  await t.test('the top is full strength, no limit', () => assert.equal(FULL_STRENGTH.elo, null));
  await t.test('each measured above the one below', () =>
    assert.ok(LEVELS.every((l, i) => i === 0 || l.rating > LEVELS[i - 1].rating)),
  );
});

test('a saved level becomes the nearest level', async (t) => {
  const cases = [
    [{ strength: -2350 }, 1],
    [{ strength: 'full' }, 8],
    [{ strength: -2000 }, 1],
    [{ strength: 1600 }, 7],
    // the page's earlier levels, 1-8 and full strength as 9
    [{ level: 1 }, 3],
    [{ level: 5 }, 5],
    [{ level: 8 }, 7],
    [{ level: 9 }, 8],
    [{ level: 4, strength: 'full' }, 5], // read over the page's defaults
    [{}, 8],
    [{ level: 42 }, 8],
  ];
  for (const [saved, want] of cases)
    await t.test(`${JSON.stringify(saved)} -> level ${want}`, () => assert.equal(levelOf(saved).level, want));
});

test("the engine's move carries its level's limit and takes it off after", async (t) => {
  const clock = newGame({ userColor: 'b', timeControl: readTimeControl('clock 180000 2000'), now: 0 });
  const low = levelSearch(clock, LEVELS[0], 1000);
  const full = levelSearch({ ...clock, personality: 'balanced' }, FULL_STRENGTH, 1000);
  await t.test('the limit before the search', () =>
    assert.deepEqual(low.before.slice(-2), [
      'setoption name UCI_LimitStrength value true',
      'setoption name UCI_Elo value -2350',
    ]),
  );
  await t.test('taken off after it', () =>
    assert.deepEqual(low.after, ['setoption name UCI_LimitStrength value false']),
  );
  await t.test('every level on the game clock', () =>
    assert.equal(low.go, 'wtime 179000 btime 180000 winc 2000 binc 2000'),
  );
  await t.test('full strength sets no limit', () =>
    assert.ok(!full.before.some((l) => l.includes('UCI_')) && full.after.length === 0),
  );
  const moveTime = newGame({ userColor: 'w', timeControl: readTimeControl('movetime 2000'), now: 0 });
  await t.test('or the time a move', () => assert.equal(levelSearch(moveTime, LEVELS[3], 0).go, 'movetime 2000'));
});

test('the lines beside the menus say what the choice means', async (t) => {
  const full = levelState({ strength: 'full', personality: 'aggressive' });
  await t.test('full strength says it has no limit', () =>
    assert.equal(
      full.levelAbout,
      'The engine at its best for the time given; about even with stockfish at its 2075 level. ' +
        'Measured at about 2090 ± 70 (the engine with no limit).',
    ),
  );
  await t.test('a limited level names the UCI_Elo sent', () =>
    assert.match(levelState({ strength: LEVELS[0].elo, personality: 'balanced' }).levelAbout, /UCI_Elo −2350\)\.$/),
  );
  await t.test('the style says what it does', () =>
    assert.equal(full.styleAbout, 'Goes for your king, and worries less about its own.'),
  );
});
