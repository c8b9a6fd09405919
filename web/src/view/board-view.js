// The board on screen (lichess's chessground): shows a position with its
// last move and check, lets the player move where the rules allow, draws
// the engine's arrow beside the player's own arrows and circles
// (right-drag), and asks which piece a pawn becomes.
import { Chessground } from '@lichess-org/chessground';
import { askPromotion } from './promotion.js';

const COLOR = { w: 'white', b: 'black' };
// The engine's lines: the best one boldest, each next one fainter and
// thinner; the opponent's threat in red.
const LINE_BRUSHES = {
  line1: { key: 'l1', color: '#003088', opacity: 0.8, lineWidth: 14 },
  line2: { key: 'l2', color: '#003088', opacity: 0.55, lineWidth: 11 },
  line3: { key: 'l3', color: '#003088', opacity: 0.4, lineWidth: 9 },
  line4: { key: 'l4', color: '#003088', opacity: 0.3, lineWidth: 7 },
  line5: { key: 'l5', color: '#003088', opacity: 0.22, lineWidth: 6 },
  threat: { key: 'th', color: '#882020', opacity: 0.75, lineWidth: 12 },
};

// The board component's settings from the start: onMove(from, to, { premove })
// for a move made, onPremove() for a premove set.
function groundSettings(onMove, onPremove) {
  return {
    coordinates: true,
    autoCastle: true,
    animation: { enabled: true, duration: 150 },
    highlight: { lastMove: true, check: true },
    movable: {
      free: false,
      showDests: true,
      events: { after: (from, to, meta) => onMove(from, to, { premove: Boolean(meta?.premove) }) },
    },
    premovable: { enabled: false, showDests: true, castle: true, events: { set: onPremove } },
    draggable: { enabled: true, showGhost: true },
    drawable: { enabled: true, visible: true, brushes: LINE_BRUSHES },
  };
}

// Arrows are drawn by where the squares are on screen. While the board is
// hidden (the editor in its place) it holds none, since any redraw then
// would place them on a board of no size; once shown it is measured again
// and they come back.
//   arrowDrawer(element, ground) -> draw(shapes)
function arrowDrawer(element, ground) {
  let wanted = [];
  const draw = (shapes = wanted) => {
    wanted = shapes;
    const visible = element.getClientRects().length > 0;
    if (visible && !ground.state.dom.bounds().width) ground.state.dom.bounds.clear();
    ground.setAutoShapes(visible ? wanted : []);
  };
  new ResizeObserver(() => draw()).observe(element);
  return draw;
}

export function createBoard(element, dialog, onMove) {
  const ground = Chessground(
    element,
    groundSettings(onMove, () => (premoveAt = shownFen)),
  );
  // The board keeps its place on screen from its first use; a notice shown
  // above it later (the engine's mode, a warning) moves it down, and clicks
  // would land a square off. The page's height changes then: measure again.
  new ResizeObserver(() => ground.state.dom.bounds.clear()).observe(document.body);
  // A premove is cancelled by a right-click too, as a click on an empty square does.
  element.addEventListener('mousedown', (e) => e.button === 2 && ground.cancelPremove());
  let shown = null;
  let shownFen = null; // the position on the board
  let pendingPromotion = null; // closes the open promotion dialog, as cancelled
  const drawArrows = arrowDrawer(element, ground);
  const cancelPromotion = () => pendingPromotion?.(null);
  let premoveAt = null; // the position the player's premove was made in
  return {
    // view: { fen, orientation, lastMove: [from, to] | null, check, dests (Map) | null,
    //   premove: { color, before } | null } — premove: the player (color) may move
    //   ahead while the other side thinks; before is the position before the
    //   last move, so a premove made there is played once the reply is on.
    show(view) {
      const key = JSON.stringify({ ...view, dests: view.dests ? [...view.dests] : null });
      if (key === shown) return; // nothing changed: keep the board as it is (and the player's drawing)
      const moved = shown === null || JSON.parse(shown).fen !== view.fen;
      if (moved) cancelPromotion(); // the pawn's position is gone: so is its question
      shown = key;
      shownFen = view.fen;
      const ahead = view.premove && !view.dests; // the other side's turn: the player may premove
      ground.set(groundView(view, ahead));
      if (moved) ground.setShapes([]); // the player's arrows belong to the position they were drawn on
      drawArrows();
      if (!ground.state.premovable.current || ahead) return;
      // The reply is on the board: the premove is played if it is legal now
      // (the board component drops it if not); anything else cancels it.
      if (view.dests && view.premove?.before === premoveAt) queueMicrotask(() => ground.playPremove());
      else ground.cancelPremove();
    },
    // Arrows the page draws itself: [{ from, to, brush }] (the engine's best
    // move, the review's better move).
    arrows(list) {
      drawArrows(list.map(({ from, to, brush = 'paleBlue' }) => ({ orig: from, dest: to, brush })));
    },
    // Resolves with the piece letter chosen, or null when the player
    // cancels: Escape, a click off the four pieces, or the board shown in
    // another position (a new game, a move clicked in the list).
    choosePromotion(color) {
      cancelPromotion();
      return askPromotion(dialog, COLOR[color], (close) => (pendingPromotion = close));
    },
    redraw() {
      shown = null;
    },
    // Brings the board into view when the page was scrolled past it (a new
    // game started from the foot of the side panel). A promotion asked in
    // the old game, even from the same position, is cancelled.
    reveal() {
      cancelPromotion();
      const r = element.getBoundingClientRect();
      if (r.top >= 0 && r.bottom <= innerHeight) return;
      element.closest('section').scrollIntoView({ block: 'start' });
      ground.state.dom.bounds.clear(); // clicks are placed by where the board is now
    },
  };
}

// The board component's settings for a view (see show()); ahead: the player
// may premove.
function groundView(view, ahead) {
  const side = view.fen.split(' ')[1];
  return {
    fen: view.fen.split(' ')[0],
    orientation: COLOR[view.orientation],
    turnColor: COLOR[side],
    lastMove: view.lastMove ?? undefined,
    check: view.check ? COLOR[side] : false,
    movable: {
      color: view.dests ? COLOR[side] : ahead ? COLOR[view.premove.color] : undefined,
      dests: view.dests ?? new Map(),
    },
    premovable: { enabled: Boolean(view.premove) },
  };
}
