// The page's logic under node, without a browser: the game tree, the clock
// arithmetic, PGN in and out, typed moves and the engine's info lines.
// Prints "ok ..." or "FAIL ..." per check and "web units: N passed, M failed".
import { GameClock, formatClock } from '../src/clock.js';
import { pawns } from '../src/eval-bar.js';
import { checkFlag, newGame, readTimeControl } from '../src/game.js';
import { GameTree, numberOf } from '../src/game-tree.js';
import { parseMoveText } from '../src/move-text.js';
import { exportPgn, importPgn, PgnError } from '../src/pgn.js';
import { destinations, findMove, fullFen, gameEnd, START_FEN, uciLineToSan, uciMove } from '../src/rules.js';
import { formatScore, parseInfo, whiteScore, whiteShare } from '../src/uci-info.js';
import { check, summary, tally } from './checks.mjs';

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Plays SAN moves along the main line of tree from node id; returns the last node.
function play(tree, id, sans, main = true) {
  let node = tree.get(id);
  for (const san of sans) {
    const move = parseMoveText(san, node.fen).move;
    node = tree.add(node.id, { san: move.san, uci: move.lan, fen: move.after }, main);
  }
  return node;
}

// --- The game tree ---------------------------------------------------------------
{
  const tree = new GameTree(START_FEN);
  const e5 = play(tree, 0, ['e4', 'e5', 'Nf3']);
  const c5 = play(tree, 1, ['c5', 'Nf3'], false); // a side line at Black's first move
  check(
    same(
      tree
        .line()
        .map((n) => n.san)
        .slice(1),
      ['e4', 'e5', 'Nf3'],
    ),
    'tree: the main line follows the first children',
  );
  check(!tree.isMain(c5.id) && tree.isMain(e5.id), 'tree: a move from an earlier position starts a side line');
  check(same(tree.uciMoves(c5.id), ['e2e4', 'c7c5', 'g1f3']), 'tree: the moves to a side-line node, for the engine');
  const again = play(tree, 1, ['c5'], false);
  check(
    again.id === tree.get(c5.parent).id && tree.get(1).children.length === 2,
    'tree: the same move again leads to the node already there',
  );
  tree.add(1, { san: 'c5', uci: 'c7c5', fen: again.fen }, true);
  check(
    tree.line().map((n) => n.san)[2] === 'c5',
    'tree: a game move played where a side line was makes it the main line',
  );
  const back = tree.remove(c5.id);
  check(
    back.id === again.id && back.children.length === 0 && !tree.get(c5.id),
    'tree: undo takes the last move out and gives its position',
  );
  const copy = GameTree.fromJSON(JSON.parse(JSON.stringify(tree)));
  check(
    same(copy.toJSON(), tree.toJSON()) && copy.add(0, { san: 'd4', uci: 'd2d4', fen: 'x' }).id === tree.nextId,
    'tree: stored and read back, it is the same tree and numbers on',
  );
  const late = new GameTree('4k3/8/8/8/8/8/8/4K3 b - - 0 110');
  const k = play(late, 0, ['Kd7', 'Kd2']);
  check(
    numberOf(late.get(k.parent)) === '110…' && numberOf(k) === '111.',
    'tree: move numbers from a set-up position (110… Kd7 111. Kd2)',
  );
}

// --- Clock arithmetic ----------------------------------------------------------
{
  const clock = new GameClock(60000, 1000);
  clock.start('w', 1000);
  check(
    clock.remaining('w', 4000) === 57000 && clock.remaining('b', 4000) === 60000,
    'clock: only the side to move runs',
  );
  clock.press(4000); // White used 3 s, gains 1 s
  clock.press(5700); // Black used 1.7 s, gains 1 s
  check(
    clock.left.w === 58000 && clock.left.b === 59300 && clock.running === 'w',
    'clock: each side is charged its own turn and gains the increment',
  );
  check(
    clock.flagged(5700 + 57999) === null && clock.flagged(5700 + 58000) === 'w',
    'clock: the flag falls when the time is spent, not before',
  );
  const flagged = new GameClock(1000, 5000);
  flagged.start('w', 0);
  flagged.press(1500);
  check(flagged.left.w === -500, 'clock: no increment for a side whose flag fell');
  const stored = GameClock.restore(JSON.parse(JSON.stringify(clock.snapshot(6700))), 100);
  check(
    stored.remaining('w', 100) === 57000 && stored.remaining('w', 1100) === 56000 && stored.left.b === 59300,
    'clock: a stored clock goes on from where it was',
  );
  const fresh = new GameClock(60000, 1000);
  fresh.start('w', 99000); // a new game long after the page was loaded
  check(
    fresh.remaining('w', 99000) === 60000,
    'clock: a new game starts with the whole time, whatever the time source says',
  );
  const cases = [
    [60000, '1:00'],
    [59999, '0:59'],
    [605000, '10:05'],
    [9999, '0:09.9'],
    [-5, '0:00.0'],
  ];
  check(
    cases.every(([ms, text]) => formatClock(ms) === text),
    `clock: shown as ${cases.map(([ms]) => formatClock(ms)).join(', ')}`,
  );
}

// --- A flag falls: lost, or drawn when the other side cannot mate ----------------
{
  // The side to move runs out of time; the result depends on the other side's
  // material (and, for one knight or bishops, on what the loser could block with).
  const table = [
    ['4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1', '1/2-1/2', 'a lone king'],
    ['4k3/8/8/2n5/8/8/8/4K3 w - - 0 1', '1/2-1/2', 'king and knight against a lone king'],
    ['4k3/8/8/2b5/8/8/8/R3K3 w - - 0 1', '1/2-1/2', 'king and bishop against king and rook'],
    ['4k3/8/8/2b1b3/8/8/8/R3K2Q w - - 0 1', '1/2-1/2', 'two bishops on one colour against rook and queen'],
    ['4K3/8/8/8/8/8/3qp3/4k3 b - - 0 1', '1/2-1/2', 'a lone king, Black flagged'],
    ['R3K3/8/8/8/8/8/3qp3/4k3 b - - 0 1', '1-0', 'king and rook, Black flagged'],
    ['4k3/4p3/8/8/8/8/8/4K3 w - - 0 1', '0-1', 'king and pawn'],
    ['r3k3/8/8/8/8/8/8/4K3 w - - 0 1', '0-1', 'king and rook'],
    ['4k3/8/8/2n5/8/8/8/R3K3 w - - 0 1', '0-1', 'king and knight against king and rook (the rook can block)'],
    ['4k3/8/8/2b5/8/8/4P3/4K3 w - - 0 1', '0-1', 'king and bishop against king and pawn (the pawn can block)'],
    ['4k3/8/8/2b1b3/8/8/8/4K3 w - - 0 1', '1/2-1/2', 'two bishops on one colour against a lone king'],
    ['4k3/8/8/2bb4/8/8/8/4K3 w - - 0 1', '0-1', 'bishops on both colours'],
  ];
  const wrong = table.filter(([fen, result]) => {
    const game = newGame({ fen, userColor: 'w', timeControl: readTimeControl('clock 1000 0'), now: 0 });
    return !checkFlag(game, 1000) || game.result.result !== result;
  });
  check(
    wrong.length === 0,
    `flag: ${table.length} cases of material lost or drawn on time` +
      (wrong.length ? `; wrong: ${wrong.map((w) => w[2]).join(', ')}` : ''),
  );
  const game = newGame({
    fen: '4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1',
    userColor: 'w',
    timeControl: readTimeControl('clock 1000 0'),
    now: 0,
  });
  check(
    !checkFlag(game, 999) &&
      checkFlag(game, 1000) &&
      game.result.text.includes('cannot mate') &&
      game.headers.Result === '1/2-1/2',
    `flag: not before the time is spent; then "${game.result.text}"`,
  );
}

// --- Rules: castling both ways, a set-up without its rook, the end -------------
{
  const castleFen = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
  check(
    findMove(castleFen, 'e1', 'h1')?.san === 'O-O' &&
      findMove(castleFen, 'e1', 'c1')?.san === 'O-O-O' &&
      findMove(castleFen, 'e1', 'a1')?.san === 'O-O-O' &&
      uciMove(castleFen, 'e1g1')?.san === 'O-O',
    'rules: the king castles two squares or onto its rook',
  );
  check(destinations(castleFen).get('e1').includes('h1'), 'rules: the board may put the castling king on its rook');
  const promo = '8/4P3/8/8/8/8/8/k6K w - - 0 1';
  check(
    findMove(promo, 'e7', 'e8', 'n')?.san === 'e8=N' && uciMove(promo, 'e7e8')?.san === 'e8=Q',
    'rules: promotion to the piece asked, a queen by default',
  );
  check(
    gameEnd(['7k/5QQ1/8/8/8/8/8/K7 b - - 0 1'])?.result === '1-0' &&
      gameEnd(['k7/2Q5/1K6/8/8/8/8/8 b - - 0 1'])?.result === '1/2-1/2',
    'rules: checkmate and stalemate end the game',
  );
  const rep = [
    '4k3/8/8/8/8/8/8/4K3 w - - 0 1',
    'x',
    '4k3/8/8/8/8/8/8/4K3 w - - 4 3',
    'y',
    '4k3/8/8/8/8/8/8/4K3 w - - 8 5',
  ];
  check(
    gameEnd(['4k3/8/8/8/8/8/8/4KQ2 w - - 0 1']) === null && gameEnd(rep)?.text.includes('repetition'),
    'rules: a threefold repetition draws',
  );
  check(
    uciLineToSan('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', ['d7d5', 'e4d5', 'zz']) ===
      '1… d5 2. exd5',
    'rules: an engine line in SAN, up to its first bad move',
  );
  check(
    fullFen('8/8/8/8/8/8/8/K6k w - -', START_FEN) === '8/8/8/8/8/8/8/K6k w - - 0 1' &&
      fullFen('8/8/8/8/8/8/8/K6k w - -', '8/8/8/8/8/8/8/K6k w - - 7 40') === '8/8/8/8/8/8/8/K6k w - - 7 40',
    "rules: the engine's four-field FEN gets the move clocks of the FEN typed",
  );
}

// --- Typed moves --------------------------------------------------------------
{
  const start = START_FEN;
  const promo = '1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1';
  const castle = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
  const bishops = 'rnbqkbnr/pppp1ppp/8/4p3/2P5/1P6/P2PPPPP/RNBQKBNR w KQkq - 0 1'; // b-pawn and bishop
  const table = [
    [start, 'e4', 'e4'],
    [start, 'Nf3', 'Nf3'],
    [start, 'nf3', 'Nf3'],
    [start, 'g1f3', 'Nf3'],
    [start, 'e2-e4', 'e4'],
    [start, 'Nf3+', 'Nf3'],
    [castle, '0-0', 'O-O'],
    [castle, 'o-o-o', 'O-O-O'],
    [castle, 'O-O+', 'O-O'],
    [castle, 'e1h1', 'O-O'],
    [promo, 'a8Q', 'a8=Q'],
    [promo, 'a8=q', 'a8=Q'],
    [promo, 'axb8=N', 'axb8=N'],
    [promo, 'axb8n', 'axb8=N'],
    [promo, 'a7a8r', 'a8=R'],
    [bishops, 'Bb2', 'Bb2'],
    [bishops, 'b4', 'b4'],
  ];
  const wrong = table.filter(([fen, text, san]) => parseMoveText(text, fen).move?.san !== san);
  check(
    wrong.length === 0,
    `typed moves: ${table.length} spellings read right${wrong.length ? `; wrong: ${wrong.map((w) => w[1])}` : ''}`,
  );
  const refused = [
    [start, 'xx', 'not a legal move'],
    [start, 'Ke2', 'not a legal move'],
    [promo, 'a8', 'which piece'],
    [promo, 'a7a8', 'which piece'],
    [castle.replace('KQkq', 'kq'), '0-0', 'not legal'],
    [start, '', 'Type a move'],
  ];
  const bad = refused.filter(([fen, text, why]) => !parseMoveText(text, fen).error?.includes(why));
  check(
    bad.length === 0,
    `typed moves: ${refused.length} wrong ones refused with the reason${bad.length ? `; not: ${bad.map((b) => b[1])}` : ''}`,
  );
}

// --- PGN out and in ---------------------------------------------------------------
{
  const tree = new GameTree(START_FEN);
  play(tree, 0, ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5']);
  play(tree, 1, ['Nf6', 'Nc3'], false);
  const text = exportPgn(tree, { White: 'You', Black: 'Ostrel "2"', Result: '*' });
  check(
    text.includes('[Black "Ostrel \\"2\\""]') && text.includes('1. e4 e5 (1... Nf6 2. Nc3) 2. Nf3 Nc6 3. Bb5 *'),
    `pgn: the moves and a side line are written (${text.split('\n').pop() || text.split('\n').at(-2)})`,
  );
  // After a side line the main line goes on with its move number, Black's
  // too: "1... e5" resumes the game after "(1. d4 d5)".
  const lines = [
    [[['e4', 'e5', 'Nf3']], [[0, ['d4', 'd5']]], '1. e4 (1. d4 d5) 1... e5 2. Nf3 *'],
    [[['e4', 'e5', 'Nf3', 'Nc6']], [[2, ['f4', 'exf4']]], '1. e4 e5 2. Nf3 (2. f4 exf4) 2... Nc6 *'],
    [
      [['e4', 'e5', 'Nf3']],
      [
        [1, ['c5']],
        [1, ['e6']],
      ],
      '1. e4 e5 (1... c5) (1... e6) 2. Nf3 *',
    ],
    [[['d4', 'd5']], [[0, ['e4', 'e5', 'Nf3']]], '1. d4 (1. e4 e5 2. Nf3) 1... d5 *'],
  ];
  const exported = lines.map(([main, sides]) => {
    const t = new GameTree(START_FEN);
    play(t, 0, main[0]);
    for (const [at, sans] of sides) play(t, at, sans, false);
    return exportPgn(t, { Result: '*' }).trim().split('\n').pop();
  });
  const off = lines.filter((l, i) => exported[i] !== l[2]);
  check(
    off.length === 0,
    `pgn: ${lines.length} games with side lines numbered as written` +
      (off.length ? `; got: ${exported.filter((e, i) => e !== lines[i][2]).join(' / ')}` : ''),
  );
  const back = importPgn(text);
  check(
    same(
      back.tree.line().map((n) => n.uci),
      tree.line().map((n) => n.uci),
    ) && back.headers.Black === 'Ostrel "2"',
    'pgn: read back, the main line and the tags are the same',
  );
  const messy = `[Event "x"]\n[FEN "4k3/8/8/8/8/8/8/R3K3 w Q - 0 30"]\n\n30. O-O-O {castles} Kf7 $1 (30... Ke7 31. Rd2) 31. Kb1!? 1-0`;
  const read = importPgn(messy);
  check(
    same(
      read.tree
        .line()
        .slice(1)
        .map((n) => n.san),
      ['O-O-O', 'Kf7', 'Kb1'],
    ) &&
      read.headers.Result === '1-0' &&
      numberOf(read.last) === '31.',
    'pgn: a set-up position, comments, glyphs and side lines are read or skipped',
  );
  const broken = '[Event "x"]\n\n1. e4 e5\n2. Nf3 Nxe9 3. Bb5';
  let error = '';
  try {
    importPgn(broken);
  } catch (e) {
    error = e instanceof PgnError ? e.message : `not a PgnError: ${e}`;
  }
  check(
    error === 'line 4, column 8: "Nxe9" is not a legal move for Black at move 2',
    `pgn: a broken PGN says where (${error})`,
  );
  const long = new GameTree(START_FEN);
  play(long, 0, Array(20).fill(['Nf3', 'Nf6', 'Ng1', 'Ng8']).flat().slice(0, 60));
  check(
    exportPgn(long, {})
      .split('\n')
      .every((l) => l.length <= 80),
    'pgn: lines are kept within 80 characters',
  );
}

// --- Engine info lines ------------------------------------------------------------
{
  const info = parseInfo('info depth 7 seldepth 12 time 40 nodes 12345 nps 300000 score cp -93 pv d7d5 d2d4');
  check(
    info.depth === 7 && info.nodes === 12345 && info.score.cp === -93 && same(info.pv, ['d7d5', 'd2d4']),
    'info: depth, nodes, score, line',
  );
  const mate = parseInfo('info depth 9 score mate 3 pv h5f7');
  check(
    formatScore(whiteScore(mate.score, 'b')) === '-M3' &&
      formatScore(whiteScore(info.score, 'b')) === '+0.93' &&
      whiteShare({ mate: 2 }) === 1 &&
      whiteShare({ cp: 0 }) === 0.5 &&
      whiteShare({ cp: -300 }) < 0.3,
    "info: scores from White's side (M3, +0.93) and the bar's share",
  );
  const bar = [
    [-74, '-0.7'],
    [74, '+0.7'],
    [4, '0.0'],
    [-4, '0.0'],
    [1234, '+12'],
    [-995, '-10'],
  ];
  check(
    bar.every(([cp, text]) => pawns(cp) === text),
    `info: the bar's figure is signed as the score (${bar.map(([cp]) => pawns(cp)).join(', ')})`,
  );
}

// The engine as a plain UCI client (the review): see unit/scheduler.test.mjs.

summary('web units');
process.exit(tally.failed === 0 ? 0 : 1);
