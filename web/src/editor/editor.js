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
// (editor/editor-panel.js), and placed(boardFen), for the pieces as the
// player left them. Its own board and spare pieces (board: set(), turn(),
// open()) are editor/editor-board.js's, made by main.js as the main board is.
import { CASTLING, EMPTY_BOARD, editorFen, editorFields, positionProblems, readEditorFen } from './editor-position.js';
import { fullFen, gameEnd, START_FEN } from '../chess/rules.js';

export function createEditor({ $, board, scheduler, model, view, setMode, engineReady, play, analyse }) {
  let pos = readEditorFen(START_FEN).state;
  let orientation = 'w';
  let message = { text: '', ok: false };
  let typing = false; // a FEN being typed in the box: the box is the player's until Enter or leaving it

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
    board.set(pos.board);
    show();
    return true;
  }

  function say(text, ok = false) {
    message = { text, ok };
    view.render();
  }

  // The fields change the position (placed: its board too, from a FEN).
  const edit = {
    pos: () => pos,
    change(fields, { placed = false, fromBox = false } = {}) {
      pos = { ...pos, ...fields };
      if (placed) board.set(pos.board);
      show(fromBox);
    },
    say,
    typing: (on) => (typing = on),
    load,
    flip() {
      orientation = orientation === 'w' ? 'b' : 'w';
      board.turn(orientation);
    },
  };
  fieldInputs($, edit);

  // --- Checked, then played or analysed --------------------------------------------
  const checked = () => checkedFen(pos, { scheduler, engineReady, say });
  checkedButtons($, { checked, say, play, analyse });

  // The editor opens on the position shown, the board the way it is turned.
  function enter() {
    if (model.state.mode === 'editor') return;
    orientation = model.state.orientation;
    board.turn(orientation);
    load(model.node().fen);
    setMode('editor');
    board.open();
  }
  $('mode-editor').addEventListener('click', enter);
  $('fen-edit').addEventListener('click', enter);

  if (!load(model.state.editor ?? START_FEN)) load(START_FEN);
  if (model.state.mode === 'editor') board.open();

  return {
    open: () => board.open(),
    fen: () => editorFen(pos),
    state: () => ({ ...editorFields(pos), message, typing }),
    placed(boardFen) {
      pos = { ...pos, board: boardFen };
      show();
    },
  };
}

// The side to move, the castling rights, the en passant square, the FEN box
// and the buttons beside them.
function fieldInputs($, edit) {
  $('ed-turn').addEventListener('change', (e) => {
    edit.change({ turn: e.target.value });
  });
  for (const c of CASTLING) {
    $(`ed-castle-${c.right}`).addEventListener('change', (e) => {
      const rights = new Set(edit.pos().castling);
      if (e.target.checked) rights.add(c.right);
      else rights.delete(c.right);
      edit.change({
        castling: 'KQkq'
          .split('')
          .filter((r) => rights.has(r))
          .join(''),
      });
    });
  }
  $('ed-ep').addEventListener('change', (e) => {
    edit.change({ ep: e.target.value });
  });
  // A FEN typed in is set up as soon as it reads; what does not read is said.
  $('ed-fen').addEventListener('input', (e) => {
    const read = readEditorFen(e.target.value);
    edit.typing(true);
    if (!read.state) {
      edit.say(`This FEN cannot be read: ${read.error}.`);
      return;
    }
    edit.change(read.state, { placed: true, fromBox: true });
  });
  // Enter or leaving the box: it shows the position's FEN again, and
  // follows every change from then on, whether it keeps the focus or not.
  $('ed-fen').addEventListener('change', () => {
    edit.typing(false);
    $('ed-fen').value = editorFen(edit.pos());
  });
  $('ed-start').addEventListener('click', () => edit.load(START_FEN));
  // Cleared, the board keeps the side and the rights asked for (they come
  // back with their king and rook); the move counts start again.
  $('ed-clear').addEventListener('click', () => {
    edit.change({ board: EMPTY_BOARD, ep: '-', half: 0, full: 1 }, { placed: true });
  });
  $('ed-flip').addEventListener('click', () => edit.flip());
}

// Play from here and Analyse, each with the position checked first.
function checkedButtons($, { checked, say, play, analyse }) {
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
}

async function checkedFen(pos, { scheduler, engineReady, say }) {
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
