// The board editor's own board: the board component with free moves, a
// row of spare pieces for each side beside it (the one of the side at the
// top above it), the pointer and the bin. A piece is dragged on from its
// row, or picked and put on squares by click; the pointer moves pieces, and
// a piece dragged off the board is gone.
//
//   const board = createEditorBoard($, onChange)   onChange(the FEN's board part)
//   board.set(boardFen)  board.turn('w' | 'b')  board.open()  (once shown)
import { Chessground } from '@lichess-org/chessground';

const ROLES = [
  ['k', 'king'],
  ['q', 'queen'],
  ['r', 'rook'],
  ['b', 'bishop'],
  ['n', 'knight'],
  ['p', 'pawn'],
];
const COLOR = { w: 'white', b: 'black' };
const ROLE_NAME = Object.fromEntries(ROLES);
const letterOf = (piece) => {
  if (!piece) return null;
  const letter = ROLES.find(([, role]) => role === piece.role)[0];
  return piece.color === 'white' ? letter.toUpperCase() : letter;
};

export function createEditorBoard($, onChange) {
  let tool = 'pointer'; // 'pointer', 'trash' or a FEN letter (K, q, ...)
  let orientation = 'w';
  const ground = Chessground($('editor-board'), {
    coordinates: true,
    autoCastle: false,
    animation: { enabled: true, duration: 100 },
    highlight: { lastMove: false, check: false },
    movable: { free: true, color: 'both', showDests: false },
    premovable: { enabled: false },
    draggable: { enabled: true, showGhost: true, deleteOnDropOff: true },
    drawable: { enabled: false },
    events: { change: () => onChange(ground.getFen()) },
  });
  // Pieces are placed by where the board is: measure it again when the page moves it.
  new ResizeObserver(() => ground.state.dom.bounds.clear()).observe(document.body);

  function pick(name) {
    tool = name;
    for (const b of document.querySelectorAll('.spare-tool'))
      b.setAttribute('aria-pressed', String(b.dataset.tool === tool));
    // With a piece or the bin in hand, clicks put or take: no piece is picked up.
    ground.set({
      movable: { color: tool === 'pointer' ? 'both' : undefined },
      selectable: { enabled: tool === 'pointer' },
    });
  }

  const onBoardPress = (e) => pressed(e, ground, tool) && onChange(ground.getFen());
  for (const type of ['mousedown', 'touchstart'])
    $('editor-board').addEventListener(type, onBoardPress, { capture: true, passive: false });

  // The spare row of the side at the top of the board above it, the other below.
  function showRows() {
    const [top, bottom] = orientation === 'w' ? ['spare-black', 'spare-white'] : ['spare-white', 'spare-black'];
    $('editor-area').prepend($(top));
    $('editor-area').append($(bottom));
  }

  // Drawn while hidden, the board measures nothing: measure it again once shown.
  function open() {
    requestAnimationFrame(() => {
      ground.redrawAll();
      lookLikeBoard($);
    });
  }

  const hand = { tool: () => tool, pick, ground };
  spareRow($('spare-white'), 'w', hand);
  spareRow($('spare-black'), 'b', hand);
  pick('pointer');
  showRows();

  return {
    set: (fen) => ground.set({ fen }),
    turn(side) {
      orientation = side;
      ground.set({ orientation: COLOR[side] });
      showRows();
    },
    open,
  };
}

// A side's row: the pointer, its six pieces and the bin. hand: the tool in
// hand (tool()), pick(name), and the board component (ground).
function spareRow(row, color, { tool, pick, ground }) {
  row.replaceChildren(toolButton('pointer', 'Move pieces (drag them; off the board takes them off)', pick));
  for (const [letter, role] of ROLES) {
    const piece = color === 'w' ? letter.toUpperCase() : letter;
    const button = toolButton(
      piece,
      `${color === 'w' ? 'White' : 'Black'} ${role}: drag it on, or pick it and click squares`,
      pick,
    );
    const shown = document.createElement('piece');
    shown.className = `${role} ${COLOR[color]}`;
    button.append(shown);
    // A press starts dragging the piece: let go on a square to put it
    // there. Let go on the button itself, it is picked to put on squares
    // by click; dragged away, the tool in hand stays the one it was, so
    // the board's own pieces are moved by drag, not stamped over.
    const drag = (e) => {
      if (e.button !== undefined && e.button !== 0) return;
      const before = tool();
      pick(piece);
      ground.dragNewPiece({ role, color: COLOR[color] }, e, true);
      e.preventDefault();
      const end = (up) => {
        const point = up.changedTouches ? up.changedTouches[0] : up;
        if (!document.elementFromPoint(point.clientX, point.clientY)?.closest('button')?.isSameNode(button))
          pick(before);
      };
      window.addEventListener(e.touches ? 'touchend' : 'mouseup', end, { once: true });
    };
    button.addEventListener('mousedown', drag);
    button.addEventListener('touchstart', drag, { passive: false });
    row.append(button);
  }
  row.append(toolButton('trash', 'Take pieces off: pick the bin, then click them', pick));
}

function toolButton(name, title, pick) {
  const button = document.createElement('button');
  Object.assign(button, {
    type: 'button',
    title,
    className: `spare-tool tool-${name.length === 1 ? 'piece' : name}`,
  });
  button.dataset.tool = name;
  button.setAttribute('aria-label', title);
  button.addEventListener('click', () => pick(name));
  return button;
}

// With a piece in hand a click puts it on the square (or takes off the same
// piece standing there); with the bin a click takes off what is there.
// The board component is kept from the press: it would pick the piece up.
// True when the board changed.
function pressed(e, ground, tool) {
  if (tool === 'pointer' || (e.button !== undefined && e.button !== 0)) return false;
  const point = e.touches ? e.touches[0] : e;
  const key = ground.getKeyAtDomPos([point.clientX, point.clientY]);
  if (!key) return false;
  e.stopPropagation();
  e.preventDefault();
  const put =
    tool === 'trash' || letterOf(ground.state.pieces.get(key)) === tool
      ? undefined
      : { role: ROLE_NAME[tool.toLowerCase()], color: tool === tool.toUpperCase() ? 'white' : 'black' };
  ground.setPieces(new Map([[key, put]]));
  return true;
}

// The editor's board takes the main board's look (colours, coordinates).
function lookLikeBoard($) {
  const main = $('board').classList;
  const mine = $('editor-board').classList;
  for (const c of ['look-blue', 'look-green', 'no-coords']) mine.toggle(c, main.contains(c));
}
