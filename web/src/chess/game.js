// A game against the engine: its tree of moves (side lines from analysis
// included), where the game stands (tip), the position shown (view), the
// sides, the time control and clock, and the result.
import { GameClock } from './clock.js';
import { GameTree } from './game-tree.js';
import { canMate, COLOR_NAME, gameEnd, other, sideToMove, START_FEN } from './rules.js';

// 'movetime 2000', 'clock 180000 2000' (base and increment in ms).
export function readTimeControl(text) {
  const [kind, a, b] = text.split(' ');
  return kind === 'clock' ? { kind, baseMs: Number(a), incMs: Number(b), text } : { kind, ms: Number(a), text };
}

export function newGame({ fen = START_FEN, userColor, timeControl, now, date = new Date(), chess960 = false }) {
  const tc = timeControl;
  const clock = tc.kind === 'clock' ? new GameClock(tc.baseMs, tc.incMs) : null;
  clock?.start(sideToMove(fen), now); // a new game's clock starts now, with the whole time
  const headers = {
    Event: 'Casual game',
    Site: 'Ostrel page',
    Date: date.toISOString().slice(0, 10).replace(/-/g, '.'),
    Round: '-',
    White: userColor === 'w' ? 'You' : 'Ostrel',
    Black: userColor === 'b' ? 'You' : 'Ostrel',
    Result: '*',
  };
  if (tc.kind === 'clock') headers.TimeControl = `${tc.baseMs / 1000}+${tc.incMs / 1000}`;
  return {
    tree: new GameTree(fen, { chess960 }),
    tip: 0,
    view: 0,
    userColor,
    timeControl: tc,
    clock,
    result: null,
    headers,
  };
}

export const engineColor = (game) => other(game.userColor);
export const tipNode = (game) => game.tree.get(game.tip);
export const toMove = (game) => sideToMove(tipNode(game).fen);
export const isLive = (game) => !game.result;
// A clock game going on: Analyse and the eval in play wait until it ends.
export const isLiveClockGame = (game) => Boolean(game.clock) && isLive(game);
// A game against the engine going on, whatever its time control: no engine
// help on its positions (analysis, review) until it ends or another is
// started. A clock game is on from the start, one on a time a move from its
// first move.
export const helpBarred = (game) => isLive(game) && (Boolean(game.clock) || game.tip !== 0);

// Whether the player may move ahead while Ostrel thinks: in a game going on,
// looking at its last move, premoves on and the engine up. { color, before }
// (the position before the last move, where a premove is made) or null.
export function premoveOf(game, { mode, premoves, ready }) {
  if (mode !== 'play' || premoves === false || !ready || !isLive(game) || game.view !== game.tip) return null;
  const tip = tipNode(game);
  return { color: game.userColor, before: tip.parent === null ? null : game.tree.get(tip.parent).fen };
}

// Plays a game move at the tip; the mover's clock stops now. The view
// follows the game when it was on the tip. Returns the new node.
export function playGameMove(game, move, now, extra = {}) {
  // Both clocks as the move's turn began, for a take back to give back.
  const clockLeft = game.clock ? { ...game.clock.left } : undefined;
  game.clock?.press(now);
  const follow = game.view === game.tip;
  const node = game.tree.add(
    game.tip,
    { san: move.san, uci: move.lan, fen: move.after, game: true, clockLeft, ...extra },
    true,
  );
  Object.assign(node, { game: true, clockLeft }); // a side line played as a game move
  game.tip = node.id;
  if (follow) game.view = node.id;
  const end = gameEnd(game.tree.path(node.id).map((n) => n.fen));
  if (end) finish(game, end, now);
  return node;
}

export function finish(game, end, now) {
  game.result = end;
  game.headers.Result = end.result;
  game.clock?.stop(now);
}

export function resign(game, now) {
  const loser = game.userColor;
  finish(
    game,
    { result: loser === 'w' ? '0-1' : '1-0', text: `${COLOR_NAME[loser]} resigned: ${COLOR_NAME[other(loser)]} wins.` },
    now,
  );
}

// The side whose flag fell loses, unless the other side could never mate:
// then the game is drawn.
export function checkFlag(game, now) {
  const flagged = isLive(game) && game.clock?.flagged(now);
  if (!flagged) return false;
  const winner = other(flagged);
  const end = canMate(tipNode(game).fen, winner)
    ? { result: flagged === 'w' ? '0-1' : '1-0', text: `${COLOR_NAME[flagged]} lost on time.` }
    : {
        result: '1/2-1/2',
        text: `${COLOR_NAME[flagged]} ran out of time, but ${COLOR_NAME[winner]} cannot mate: drawn.`,
      };
  finish(game, end, now);
  return true;
}

// Takes back to the user's last turn: the engine's reply and the user's move
// (or only the user's move when the engine has not replied yet).
export function takeBack(game, now) {
  const path = game.tree.path(game.tip);
  let back = path.length - 1;
  if (back === 0) return false;
  back--;
  if (sideToMove(path[back].fen) !== game.userColor && back > 0) back--;
  if (sideToMove(path[back].fen) !== game.userColor) return false; // the engine opened: nothing of the user's to take back
  const undone = path[back + 1];
  game.tree.remove(undone.id);
  game.tip = game.view = path[back].id;
  game.result = null;
  game.headers.Result = '*';
  // Both clocks go back to what they showed before the move taken back: no
  // increment is kept, no time lost.
  if (game.clock && undone.clockLeft) game.clock.left = { ...undone.clockLeft };
  game.clock?.start(game.userColor, now);
  return true;
}

export function storeGame(game, now) {
  return { ...game, tree: game.tree.toJSON(), clock: game.clock?.snapshot(now) ?? null };
}

export function restoreGame(data, now) {
  const clock = data.clock ? GameClock.restore(data.clock, now) : null;
  return { ...data, tree: GameTree.fromJSON(data.tree), clock };
}
