// Opening names: found by position, the deepest known one of the line, and
// the table as the build makes it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openingTable } from '../../openings-table.mjs';
import { openingOf } from '../../src/chess/openings.js';
import { START_FEN } from '../../src/chess/rules.js';
import { parseMoveText } from '../../src/chess/move-text.js';

const table = openingTable();
// The FENs of a line of SAN moves from the initial position.
function line(sans) {
  const fens = [START_FEN];
  for (const san of sans.split(' ')) fens.push(parseMoveText(san, fens.at(-1)).move.after);
  return fens;
}
const named = (sans) => {
  const o = openingOf(table, line(sans));
  return o && `${o.eco} ${o.name}`;
};

for (const [sans, name] of [
  ['e4', "B00 King's Pawn Game"],
  ['e4 e5 Qh5', "C20 King's Pawn Game: Wayward Queen Attack"],
  ['e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6', 'B90 Sicilian Defense: Najdorf Variation'],
])
  test(`${sans}: ${name}`, () => assert.equal(named(sans), name));

test('a transposition finds the same name', () => {
  assert.equal(named('Nf3 d5 d4'), named('d4 d5 Nf3'));
  assert.ok(named('d4 d5 Nf3'));
});

test('out of the table, the deepest known position of the line names it', () => {
  assert.equal(named('e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 a3 h6 h3'), 'B90 Sicilian Defense: Najdorf Variation');
});

test('the initial position and a position no line reaches have no name', () => {
  assert.equal(openingOf(table, [START_FEN]), null);
  assert.equal(openingOf(table, ['8/8/8/4k3/8/8/4K3/8 w - - 0 60']), null);
});

test('the en passant square and the clocks do not matter', () => {
  const fen = line('e4 e5 Qh5').at(-1).split(' ');
  assert.equal(openingOf(table, [[...fen.slice(0, 3), 'e3', '7', '20'].join(' ')])?.eco, 'C20');
});

test('the table holds the whole list, each entry a code and a name', () => {
  const entries = Object.values(table);
  assert.ok(entries.length > 3500, `${entries.length} positions`);
  assert.ok(entries.every((e) => /^[A-E]\d\d \S/.test(e)));
});
