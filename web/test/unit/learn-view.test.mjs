// Learning from the mistakes on the page: the state its panel is drawn
// from, for each step of an exercise and the tally at the end. (Which
// positions and whether a try is good are learn.test.mjs's.)
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { learnRunState, verdictText } from '../../src/learn/learn-view.js';

// After 1.e4 e5 2.Nf3: Black played 2...d6?, Nc6 was better.
const FEN = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2';
const at = (over = {}) => ({
  index: 0,
  count: 2,
  ply: 3,
  fen: FEN,
  mover: 'b',
  san: 'd6',
  mark: '?',
  judgement: 'mistake',
  best: 'b8c6',
  bestSan: 'Nc6',
  state: 'asking',
  last: null,
  ...over,
});
const summary = { count: 2, first: 1, later: 0, missed: 1 };
const runOf = (c) => learnRunState(c, { summary, side: 'b', verdict: 'said' });

for (const [what, c, want] of [
  [
    'a position asked',
    at(),
    {
      count: 'Mistake 1 of 2: 2… d6? was played.',
      prompt: 'Find a better move for Black.',
      showHidden: false,
      nextText: 'Skip',
      verdict: 'said',
    },
  ],
  ['a try being checked', at({ state: 'checking' }), { showDisabled: true, nextDisabled: true }],
  ['a wrong try', at({ state: 'wrong' }), { wrong: true, solved: false, nextText: 'Skip' }],
  ['the last one solved', at({ index: 1, state: 'solved' }), { solved: true, showHidden: true, nextText: 'Finish' }],
  ['the last one asked', at({ index: 1 }), { nextText: 'Skip and finish' }],
  ['the best move shown', at({ state: 'shown' }), { showHidden: true, nextText: 'Next' }],
  ['a position with no better move', at({ best: null, bestSan: null }), { showHidden: true }],
  [
    'the end of the run',
    null,
    {
      count: 'Done with Black’s 2 positions.',
      prompt: 'Found at the first try: 1; after another try: 0; missed: 1.',
      verdict: '',
      nextHidden: true,
      showHidden: true,
      stopText: 'Close',
    },
  ],
])
  test(`the exercise's panel for ${what}`, async (t) => {
    const shown = runOf(c);
    for (const [key, value] of Object.entries(want))
      await t.test(`${key} is ${value}`, () => assert.equal(shown[key], value));
  });

test('one position left is said in the singular', () => {
  const one = learnRunState(null, { summary: { count: 1, first: 1, later: 0, missed: 0 }, side: 'w', verdict: '' });
  assert.equal(one.count, 'Done with White’s 1 position.');
});

// What is said of a try: d6 again is the game's own move, refused as such;
// a failure to check it says so whatever the try's state.
const GAME_MOVE = 'd7d6';
const tried = (san, uci) => ({ san, uci, after: FEN, drop: null });
for (const [what, c, error, said] of [
  ['nothing tried yet', at(), null, 'Play it on the board or type it.'],
  ['a try being checked', at({ state: 'checking', last: tried('a6', 'a7a6') }), null, 'Checking a6…'],
  [
    'the game’s own move',
    at({ state: 'wrong', last: tried('d6', GAME_MOVE) }),
    null,
    'd6 is the move played in the game: try another.',
  ],
  [
    'another poor move',
    at({ state: 'wrong', last: tried('a6', 'a7a6') }),
    null,
    'a6 is not good enough: try again, or show the best move.',
  ],
  [
    'the engine’s own choice',
    at({ state: 'solved', last: tried('Nc6', 'b8c6') }),
    null,
    'Nc6 is good: the engine’s own choice. On to the next one.',
  ],
  ['another good move', at({ state: 'solved', last: tried('Nf6', 'g8f6') }), null, 'Nf6 is good. On to the next one.'],
  ['the best move shown', at({ state: 'shown' }), null, 'Nc6 was best (the green arrow).'],
  [
    'a check that failed',
    at({ state: 'wrong', last: tried('d6', GAME_MOVE) }),
    'The move could not be checked: gone.',
    'The move could not be checked: gone.',
  ],
])
  test(`what is said of ${what}`, () => assert.equal(verdictText(c, { error, gameMove: GAME_MOVE }), said));
