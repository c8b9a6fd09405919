// A FEN set up in Analyse: the board takes the position the engine holds,
// or says why there is none, with a scripted scheduler that answers as the
// engine's "d" would.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fenBoard } from '../../src/analysis/analysis-load.js';

// holds(fen, chess960) -> { fen, notes }, or throws as an engine gone.
const scheduler = (holds) => ({ position: async (fen, moves, { chess960 }) => holds(fen, chess960) });

const TYPED = '4k3/8/8/8/8/8/8/4K2R w KQ - 3 20';
const REFUSALS = [
  [
    'the engine refuses it',
    () => ({ fen: null, notes: ['fen refused: kings only'] }),
    /^The engine refused this FEN: fen refused: kings only$/,
  ],
  ['the engine gives no position', () => ({ fen: null, notes: [] }), /refused this FEN: it gave no position back$/],
  [
    'the engine is gone',
    () => {
      throw new Error('worker ended');
    },
    /^The engine is not running \(worker ended\)/,
  ],
  // The board's rules are stricter than the engine's word: two white kings.
  [
    'the board cannot show it',
    () => ({ fen: '4k3/8/8/8/8/8/8/K3K3 w - - 0 1', notes: [] }),
    /^The board cannot show this position: /,
  ],
];
for (const [what, holds, said] of REFUSALS)
  test(`no board when ${what}`, async () => {
    const judged = await fenBoard(scheduler(holds), TYPED);
    assert.equal(judged.board, undefined);
    assert.match(judged.refused, said);
  });

test("the board takes the engine's position, not the one typed", async (t) => {
  const held = '4k3/8/8/8/8/8/8/4K2R w K - 3 20';
  const judged = await fenBoard(
    scheduler(() => ({ fen: held, notes: ['castling right Q dropped: no rook on a1'] })),
    `  ${TYPED.replace(/ /g, '   ')} `,
  );
  await t.test('the position', () => assert.equal(judged.board.tree.root.fen, held));
  await t.test('what the engine said', () =>
    assert.equal(judged.text, 'Set up. The engine says: castling right Q dropped: no rook on a1.'),
  );
});

// Castling with a rook off its corner is Chess960's: the engine is asked in
// that mode, and the board plays by its rules.
test('a Chess960 castling right makes a Chess960 board', async (t) => {
  const fen = 'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9';
  let asked = null;
  const judged = await fenBoard(
    scheduler((typed, chess960) => {
      asked = chess960;
      return { fen: typed, notes: [] };
    }),
    fen,
  );
  await t.test('the engine is asked in Chess960 mode', () => assert.equal(asked, true));
  await t.test('the board is a Chess960 one', () => assert.equal(judged.board.tree.rules.chess960, true));
});
