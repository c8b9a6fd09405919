// The board editor: pieces are put on and taken off by drag and by click
// (a row of spare pieces for each side, a bin, a pointer that moves pieces
// freely), with the side to move, the castling rights the pieces allow, the
// en passant square, and the FEN shown as it changes and editable. The
// position is checked on the page, then by the engine, before it is played
// or analysed.
//
// What it is given: $ (the page's elements), the scheduler, the game model
// (state, node()), a view (save(), render()), setMode(mode), engineReady(),
// and what the two buttons do with a checked FEN: play(fen) and
// analyse(fen). What it produces: state(), the position's fields and what
// is said ({ ...editorFields(), message: { text, ok }, typing }: typing while
// the player types a FEN into the box), which view.js draws
// (editor/editor-panel.js). The editor's own board and spare pieces are a
// widget it keeps and draws, as board-view.js is the main board's.
import { Chessground } from '@lichess-org/chessground';
import { CASTLING, EMPTY_BOARD, editorFen, editorFields, positionProblems, readEditorFen } from './editor-position.js';
import { fullFen, gameEnd, START_FEN } from '../chess/rules.js';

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

export function createEditor({ $, scheduler, model, view, setMode, engineReady, play, analyse }) {
  let pos = readEditorFen(START_FEN).state;
  let tool = 'pointer'; // 'pointer', 'trash' or a FEN letter (K, q, ...)
  let orientation = 'w';
  let message = { text: '', ok: false };
  let typing = false; // a FEN being typed in the box: the box is the player's until Enter or leaving it
  const ground = Chessground($('editor-board'), {
    coordinates: true,
    autoCastle: false,
    animation: { enabled: true, duration: 100 },
    highlight: { lastMove: false, check: false },
    movable: { free: true, color: 'both', showDests: false },
    premovable: { enabled: false },
    draggable: { enabled: true, showGhost: true, deleteOnDropOff: true },
    drawable: { enabled: false },
    events: { change: () => changed(ground.getFen()) },
  });
  // Pieces are placed by where the board is: measure it again when the page moves it.
  new ResizeObserver(() => ground.state.dom.bounds.clear()).observe(document.body);

  function changed(board) {
    pos = { ...pos, board };
    show();
  }

  // --- The spare pieces, the pointer and the bin ---------------------------------
  function spareRow(color) {
    const row = $(color === 'w' ? 'spare-white' : 'spare-black');
    row.replaceChildren(toolButton('pointer', 'Move pieces (drag them; off the board takes them off)'));
    for (const [letter, role] of ROLES) {
      const piece = color === 'w' ? letter.toUpperCase() : letter;
      const button = toolButton(
        piece,
        `${color === 'w' ? 'White' : 'Black'} ${role}: drag it on, or pick it and click squares`,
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
        const before = tool;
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
    row.append(toolButton('trash', 'Take pieces off: pick the bin, then click them'));
  }

  function toolButton(name, title) {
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

  // With a piece in hand a click puts it on the square (or takes off the same
  // piece standing there); with the bin a click takes off what is there.
  // The board component is kept from the press: it would pick the piece up.
  function onBoardPress(e) {
    if (tool === 'pointer' || (e.button !== undefined && e.button !== 0)) return;
    const point = e.touches ? e.touches[0] : e;
    const key = ground.getKeyAtDomPos([point.clientX, point.clientY]);
    if (!key) return;
    e.stopPropagation();
    e.preventDefault();
    const put =
      tool === 'trash' || letterOf(ground.state.pieces.get(key)) === tool
        ? undefined
        : { role: ROLE_NAME[tool.toLowerCase()], color: tool === tool.toUpperCase() ? 'white' : 'black' };
    ground.setPieces(new Map([[key, put]]));
    changed(ground.getFen());
  }
  for (const type of ['mousedown', 'touchstart'])
    $('editor-board').addEventListener(type, onBoardPress, { capture: true, passive: false });

  // --- The position's fields and the FEN box -------------------------------------
  function show(fromBox = false) {
    typing = fromBox;
    model.state.editor = editorFen(pos);
    message = { text: '', ok: false };
    view.save();
    view.render();
  }

  function load(fen) {
    const read = readEditorFen(fen);
    if (!read.state) return false;
    pos = read.state;
    ground.set({ fen: pos.board });
    show();
    return true;
  }

  function say(text, ok = false) {
    message = { text, ok };
    view.render();
  }

  $('ed-turn').addEventListener('change', (e) => {
    pos = { ...pos, turn: e.target.value };
    show();
  });
  for (const c of CASTLING) {
    $(`ed-castle-${c.right}`).addEventListener('change', (e) => {
      const rights = new Set(pos.castling);
      if (e.target.checked) rights.add(c.right);
      else rights.delete(c.right);
      pos = {
        ...pos,
        castling: 'KQkq'
          .split('')
          .filter((r) => rights.has(r))
          .join(''),
      };
      show();
    });
  }
  $('ed-ep').addEventListener('change', (e) => {
    pos = { ...pos, ep: e.target.value };
    show();
  });
  // A FEN typed in is set up as soon as it reads; what does not read is said.
  $('ed-fen').addEventListener('input', (e) => {
    const read = readEditorFen(e.target.value);
    typing = true;
    if (!read.state) {
      say(`This FEN cannot be read: ${read.error}.`);
      return;
    }
    pos = read.state;
    ground.set({ fen: pos.board });
    show(true);
  });
  // Enter or leaving the box: it shows the position's FEN again, and
  // follows every change from then on, whether it keeps the focus or not.
  $('ed-fen').addEventListener('change', () => {
    typing = false;
    $('ed-fen').value = editorFen(pos);
  });
  $('ed-start').addEventListener('click', () => load(START_FEN));
  // Cleared, the board keeps the side and the rights asked for (they come
  // back with their king and rook); the move counts start again.
  $('ed-clear').addEventListener('click', () => {
    pos = { ...pos, board: EMPTY_BOARD, ep: '-', half: 0, full: 1 };
    ground.set({ fen: EMPTY_BOARD });
    show();
  });
  $('ed-flip').addEventListener('click', () => {
    orientation = orientation === 'w' ? 'b' : 'w';
    ground.set({ orientation: COLOR[orientation] });
    showRows();
  });

  // The spare row of the side at the top of the board above it, the other below.
  function showRows() {
    const [top, bottom] = orientation === 'w' ? ['spare-black', 'spare-white'] : ['spare-white', 'spare-black'];
    $('editor-area').prepend($(top));
    $('editor-area').append($(bottom));
  }

  // --- Checked, then played or analysed --------------------------------------------
  async function checked() {
    const problems = positionProblems(pos);
    if (problems.length > 0) {
      say(`This position cannot be played: ${problems.join('; ')}.`);
      return null;
    }
    if (!engineReady()) {
      say('The engine is not running, so it cannot check the position.');
      return null;
    }
    const fen = editorFen(pos);
    say('The engine is checking the position…', true);
    const held = await scheduler.position(fen).catch((e) => ({ fen: null, notes: [e.message] }));
    const refusal = held.notes.find((n) => n.startsWith('fen refused'));
    if (refusal || !held.fen) {
      say(
        `The engine refused this position: ${refusal ? refusal.replace(/^fen refused:?\s*/, '') : held.notes.join('; ')}.`,
      );
      return null;
    }
    say(held.notes.length > 0 ? `The engine says: ${held.notes.join('; ')}.` : '', true);
    return fullFen(held.fen, fen);
  }

  $('ed-play').addEventListener('click', async () => {
    const fen = await checked();
    if (!fen) return;
    if (gameEnd([fen])) {
      say('The game is already over in this position (mate, stalemate or no mating material): Analyse it instead.');
      return;
    }
    play(fen);
  });
  $('ed-analyse').addEventListener('click', async () => {
    const fen = await checked();
    if (fen) analyse(fen);
  });

  // The editor opens on the position shown, the board the way it is turned.
  function enter() {
    if (model.state.mode === 'editor') return;
    orientation = model.state.orientation;
    ground.set({ orientation: COLOR[orientation] });
    showRows();
    load(model.node().fen);
    setMode('editor');
    open();
  }
  $('mode-editor').addEventListener('click', enter);
  $('fen-edit').addEventListener('click', enter);

  // Drawn while hidden, the board measures nothing: measure it again once shown.
  function open() {
    requestAnimationFrame(() => {
      ground.redrawAll();
      lookLikeBoard();
    });
  }

  // The editor's board takes the main board's look (colours, coordinates).
  function lookLikeBoard() {
    const main = $('board').classList;
    const mine = $('editor-board').classList;
    for (const c of ['look-blue', 'look-green', 'no-coords']) mine.toggle(c, main.contains(c));
  }

  spareRow('w');
  spareRow('b');
  pick('pointer');
  showRows();
  if (!load(model.state.editor ?? START_FEN)) load(START_FEN);
  if (model.state.mode === 'editor') open();

  return { open, fen: () => editorFen(pos), state: () => ({ ...editorFields(pos), message, typing }) };
}
