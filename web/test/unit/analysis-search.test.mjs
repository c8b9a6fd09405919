// The key of what Analyse searches: a report is shown only for its own key,
// so whatever changes the search must change the key, or the page would
// show a report searched another way.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { searchKey } from '../../src/analysis/analysis-search.js';
import { GameTree } from '../../src/chess/game-tree.js';
import { START_FEN } from '../../src/chess/rules.js';

const AFTER_E4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
const AFTER_D4 = 'rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1';
const record = (uci, fen, options) => {
  const tree = new GameTree(START_FEN, options);
  return { tree, view: tree.add(0, { san: uci, uci, fen }).id };
};
const how = { isGame: true, lines: 1, threat: false };
const base = searchKey(record('e2e4', AFTER_E4), how);

for (const [what, key] of [
  ['another move played', searchKey(record('d2d4', AFTER_D4), how)],
  ['the analysis board instead of the game', searchKey(record('e2e4', AFTER_E4), { ...how, isGame: false })],
  ['the same moves as Chess960', searchKey(record('e2e4', AFTER_E4, { chess960: true }), how)],
  ['three lines', searchKey(record('e2e4', AFTER_E4), { ...how, lines: 3 })],
  ['the threat', searchKey(record('e2e4', AFTER_E4), { ...how, threat: true })],
])
  test(`the key changes with ${what}`, () => assert.notEqual(key, base));

// The threat is searched for one line, whatever the lines setting.
test('the threat has one key whatever the lines setting', () =>
  assert.equal(
    searchKey(record('e2e4', AFTER_E4), { ...how, threat: true, lines: 3 }),
    searchKey(record('e2e4', AFTER_E4), { ...how, threat: true, lines: 1 }),
  ));
