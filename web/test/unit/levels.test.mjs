// The page's levels: the engine's Skill Level with what its calibration
// measured (the README's table), what a saved level becomes, and what goes
// to the engine with its move.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
  FULL_STRENGTH,
  LEVELS,
  SKILL_FULL,
  levelName,
  levelOf,
  levelSearch,
  levelState,
} from '../../src/play/level-picker.js';
import { pageOption, parseOption } from '../../src/page/settings.js';
import { newGame, readTimeControl } from '../../src/chess/game.js';

// The README's strength table: Skill Level, its rating where anchored, the
// opponent, games, score and Elo difference with its 95 % margin.
const rows = readFileSync(new URL('../../../README.md', import.meta.url), 'utf8')
  .split('\n')
  .map((l) =>
    /^\| (\d+)(?: \(full strength\))? \| \d+ \|([^|]*)\| (stockfish \d+|Skill Level \d+|greedy) \| (\d+) \| [^|]* \| ([\d.]+) % \| ([+-]\d+) ± (\d+) \|$/.exec(
      l,
    ),
  )
  .filter(Boolean)
  .map(([, skill, rating, against, games, score, diff, margin]) => ({
    skill: Number(skill),
    rating: rating.trim(),
    against,
    games: Number(games),
    score: Number(score),
    diff: Number(diff),
    margin: Number(margin),
  }));

test('each level shows what the README measured for its Skill Level', async (t) => {
  for (const level of LEVELS) {
    await t.test(`level ${level.level} (Skill Level ${level.skill})`, () => {
      if (level.rating !== null) {
        const anchor = rows.find((r) => r.skill === level.skill && r.against.startsWith('stockfish'));
        assert.ok(anchor, 'an anchored row');
        const shown = level === FULL_STRENGTH ? `≈ ${level.rating}` : `${level.rating} ± ${level.error}`;
        assert.equal(anchor.rating, shown);
        if (level !== FULL_STRENGTH) {
          assert.ok(Math.abs(Number(anchor.against.split(' ')[1]) + anchor.diff - level.rating) <= 1);
          assert.equal(anchor.margin, level.error);
        }
        return;
      }
      const m = level.measured;
      const against = m.against === null ? 'greedy' : `Skill Level ${m.against}`;
      const row = rows.find((r) => r.skill === level.skill && r.against === against);
      assert.ok(row, `a row of Skill Level ${level.skill} against ${against}`);
      assert.equal(row.score, m.score);
      assert.equal(row.games, m.games);
    });
  }
});

test('the levels rise from the beginner to no limit, with no negative number shown', async (t) => {
  await t.test('the lowest is Skill Level 0', () => assert.equal(LEVELS[0].skill, 0));
  await t.test('the top is full strength, no limit', () => assert.equal(FULL_STRENGTH.skill, SKILL_FULL));
  await t.test('each above the one below', () =>
    assert.ok(LEVELS.every((l, i) => i === 0 || l.skill > LEVELS[i - 1].skill)),
  );
  await t.test('below the anchor each scores over half against the level below it', () =>
    assert.ok(LEVELS.every((l) => l.rating !== null || l.measured.against === null || l.measured.score > 50)),
  );
  for (const l of LEVELS) {
    const text = `${levelName(l)} ${levelState({ strength: l === FULL_STRENGTH ? 'full' : `skill ${l.skill}` }).levelAbout}`;
    await t.test(`level ${l.level}: ${text}`, () => assert.doesNotMatch(text, /[-−]\d/));
  }
});

test('a saved level becomes the nearest level', async (t) => {
  const cases = [
    [{ strength: 'skill 0' }, 1],
    [{ strength: 'skill 1' }, 1],
    [{ strength: 'skill 12' }, 4],
    [{ strength: 'skill 13' }, 4],
    // the Skill Levels sent before 1 played as 0: the same rows, one number lower
    [{ strength: 'skill 5' }, 2],
    [{ strength: 'skill 9' }, 3],
    [{ strength: 'skill 19' }, 7],
    [{ strength: 'skill 20' }, 8],
    [{ strength: 'full' }, 8],
    // the UCI_Elo the page before sent, and one between its levels
    [{ strength: -2350 }, 1],
    [{ strength: -1300 }, 2],
    [{ strength: 950 }, 5],
    [{ strength: 1700 }, 7],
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
    [{ strength: 'skill x' }, 8],
  ];
  for (const [saved, want] of cases)
    await t.test(`${JSON.stringify(saved)} -> level ${want}`, () => assert.equal(levelOf(saved).level, want));
});

test("the engine's move carries its level's limit and takes it off after", async (t) => {
  const clock = newGame({ userColor: 'b', timeControl: readTimeControl('clock 180000 2000'), now: 0 });
  const low = levelSearch(clock, LEVELS[0], 1000);
  const full = levelSearch({ ...clock, personality: 'balanced' }, FULL_STRENGTH, 1000);
  await t.test('the limit before the search', () =>
    assert.deepEqual(low.before.slice(-1), ['setoption name Skill Level value 0']),
  );
  await t.test('taken off after it', () => assert.deepEqual(low.after, ['setoption name Skill Level value 20']));
  await t.test('every level on the game clock', () =>
    assert.equal(low.go, 'wtime 179000 btime 180000 winc 2000 binc 2000'),
  );
  await t.test('full strength sets no limit', () =>
    assert.ok(!full.before.some((l) => l.includes('Skill') || l.includes('UCI_')) && full.after.length === 0),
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
        'Measured at about 2075 ± 70 (the engine with no limit).',
    ),
  );
  await t.test('an anchored level names the Skill Level sent', () =>
    assert.match(levelState({ strength: 'skill 18' }).levelAbout, /about 1417 ± 69 \(Skill Level 18\)\.$/),
  );
  await t.test('a level below the anchor gives its score against the one below', () =>
    assert.match(
      levelState({ strength: 'skill 6' }).levelAbout,
      /Skill Level 6: 64.1 % against Skill Level 5 in 400 games\.$/,
    ),
  );
  await t.test('the beginner its score against the piece-grabber', () =>
    assert.match(
      levelState({ strength: 'skill 0' }).levelAbout,
      /Skill Level 0: 19.5 % against a piece-grabber in 100 games\.$/,
    ),
  );
  await t.test('the style says what it does', () =>
    assert.equal(full.styleAbout, 'Goes for your king, and worries less about its own.'),
  );
});

test('the page keeps the level options to itself', async (t) => {
  for (const line of [
    'option name Skill Level type spin default 20 min 0 max 20',
    'option name UCI_Elo type spin default 1400 min 1400 max 2075',
    'option name UCI_LimitStrength type check default false',
  ])
    await t.test(line, () => assert.equal(pageOption(parseOption(line)), false));
  await t.test('the tuning stays', () =>
    assert.equal(pageOption(parseOption('option name LMRbase type spin default 6 min 1 max 100')), true),
  );
});
