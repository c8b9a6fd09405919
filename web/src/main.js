// The page: play against the engine or analyse with it.
import 'cm-chessboard/assets/chessboard.css';
import 'cm-chessboard/assets/extensions/markers/markers.css';
import 'cm-chessboard/assets/extensions/promotion-dialog/promotion-dialog.css';
import '../style.css';
import { Chess } from 'chess.js';
import { BORDER_TYPE, Chessboard, COLOR, FEN, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Accessibility } from 'cm-chessboard/src/extensions/accessibility/Accessibility.js';
import { Markers } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { PROMOTION_DIALOG_RESULT_TYPE, PromotionDialog } from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';

const $ = (id) => document.getElementById(id);
const START_FEN = FEN.start;
const COLOR_NAME = { w: 'White', b: 'Black' };

const engine = new Engine();
const board = new Chessboard($('board'), {
  position: START_FEN,
  assetsUrl: './assets/',
  style: { borderType: BORDER_TYPE.frame, animationDuration: 150 },
  extensions: [
    { class: Markers },
    { class: PromotionDialog, props: { language: 'en' } },
    {
      class: Accessibility,
      props: {
        language: 'en', keyboardMoveInput: true, brailleNotationInAlt: false, boardAsTable: false,
        piecesAsList: false, movePieceForm: false,
      },
    },
  ],
});

// --- State ----------------------------------------------------------------------

const state = {
  mode: 'play',
  engineReady: false,
  game: new Chess(),     // the game being played
  analysis: new Chess(), // the position being analysed, with the moves made on it
  userColor: 'w',
  timeControl: { kind: 'movetime', ms: 2000 },
  clocks: { w: 0, b: 0 },
  turnStarted: 0,        // when the side to move began to think (performance.now)
  over: null,            // the game's end, as announced
  thinkTimes: [],        // per ply: the engine's thinking time in ms, or null for the user's move
  engineSearch: null,
  analysisSearch: null,
};

const current = () => (state.mode === 'analyse' ? state.analysis : state.game);

// --- Engine start and options -------------------------------------------------------

const options = [];
engine.onLine((line) => {
  const m = /^option name (.+?) type (\w+)(?: default (\S+))?(?: min (-?\d+))?(?: max (-?\d+))?/.exec(line);
  if (m) options.push({ name: m[1], type: m[2], def: m[3], min: m[4], max: m[5] });
  if (line === 'uciok') {
    buildOptions();
    engine.post('ucinewgame');
    engine.ready().then(() => {
      state.engineReady = true;
      $('engine-state').textContent = 'engine ready';
      newGame();
    });
  }
});
engine.send('uci');

function buildOptions() {
  const form = $('options');
  form.replaceChildren();
  for (const o of options) {
    const id = `opt-${o.name.replace(/\W/g, '-')}`;
    if (o.type === 'spin') {
      const label = document.createElement('label');
      label.htmlFor = id;
      label.append(o.name + ' ');
      const range = document.createElement('span');
      range.className = 'range';
      range.textContent = `(${o.min} to ${o.max}, default ${o.def})`;
      label.append(range);
      const input = document.createElement('input');
      Object.assign(input, { id, type: 'number', min: o.min, max: o.max, value: o.def, step: 1 });
      input.dataset.option = o.name;
      input.dataset.default = o.def;
      input.addEventListener('change', () => {
        const v = Math.round(Number(input.value));
        const clamped = Math.min(Number(o.max), Math.max(Number(o.min), Number.isFinite(v) ? v : Number(o.def)));
        input.value = clamped;
        engine.post(`setoption name ${o.name} value ${clamped}`);
      });
      label.append(input);
      form.append(label);
    } else if (o.type === 'button') {
      const button = document.createElement('button');
      Object.assign(button, { id, type: 'button', textContent: o.name });
      button.addEventListener('click', () => engine.post(`setoption name ${o.name}`));
      form.append(button);
    }
  }
}

$('options-defaults').addEventListener('click', () => {
  for (const input of $('options').querySelectorAll('input[data-option]')) {
    input.value = input.dataset.default;
    engine.post(`setoption name ${input.dataset.option} value ${input.value}`);
  }
});

// --- The board and the user's moves ---------------------------------------------------

function userMayMove() {
  if (!state.engineReady) return false;
  if (state.mode === 'analyse') return true;
  if (state.mode !== 'play') return false;
  return !state.over && !state.engineSearch && state.game.turn() === state.userColor;
}

function inputHandler(event) {
  const chess = current();
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (!userMayMove()) return false;
      const moves = chess.moves({ square: event.squareFrom, verbose: true });
      board.removeLegalMovesMarkers();
      board.addLegalMovesMarkers(moves);
      return moves.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const from = event.squareFrom, to = event.squareTo;
      const moves = chess.moves({ square: from, verbose: true }).filter((m) => m.to === to);
      if (moves.length === 0) return false;
      if (moves[0].promotion) {
        board.showPromotionDialog(to, chess.turn(), (result) => {
          if (result && result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            userMove({ from, to, promotion: result.piece.charAt(1) });
          } else {
            board.setPosition(chess.fen(), true);
          }
        });
        return true;
      }
      setTimeout(() => userMove({ from, to }));
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return undefined;
    default:
      return undefined;
  }
}
board.enableMoveInput(inputHandler);

// A move typed as SAN (Nf3) or as from-to squares (g1f3, e7e8q).
$('move-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const text = $('move-input').value.trim();
  if (!text) return;
  if (!userMayMove()) {
    setStatus(state.over ? state.over : 'Not your move now.');
    return;
  }
  const chess = current();
  let move = null;
  const uci = /^([a-h][1-8])-?([a-h][1-8])([qrbn])?$/i.exec(text);
  const candidates = chess.moves({ verbose: true });
  if (uci) {
    move = candidates.find((m) => m.from === uci[1].toLowerCase() && m.to === uci[2].toLowerCase() &&
      (m.promotion || '') === (uci[3] || (m.promotion ? 'q' : '')).toLowerCase());
  } else {
    const plain = (s) => s.replace(/[+#!?]/g, '');
    move = candidates.find((m) => plain(m.san) === plain(text));
  }
  if (!move) {
    setStatus(`"${text}" is not a legal move here.`);
    return;
  }
  $('move-input').value = '';
  userMove({ from: move.from, to: move.to, promotion: move.promotion });
});

function userMove(move) {
  if (state.mode === 'analyse') {
    state.analysis.move(move);
    board.setPosition(state.analysis.fen(), true);
    $('fen-input').value = state.analysis.fen();
    if (state.analysisSearch) startAnalysis();
    return;
  }
  const mover = state.game.turn();
  state.game.move(move);
  spendClock(mover);
  state.thinkTimes.push(null);
  afterMove();
}

// --- Playing ------------------------------------------------------------------------

function readTimeControl() {
  const [kind, a, b] = $('time-control').value.split(' ');
  return kind === 'clock' ? { kind, baseMs: Number(a), incMs: Number(b) } : { kind, ms: Number(a) };
}

function newGame() {
  cancelSearches();
  const side = $('side').value;
  state.userColor = side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : side;
  state.timeControl = readTimeControl();
  state.game = new Chess();
  state.game.setHeader('Event', 'Casual game');
  state.game.setHeader('Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.'));
  state.game.setHeader('White', state.userColor === 'w' ? 'You' : 'Ostrel');
  state.game.setHeader('Black', state.userColor === 'b' ? 'You' : 'Ostrel');
  state.thinkTimes = [];
  state.over = null;
  const base = state.timeControl.kind === 'clock' ? state.timeControl.baseMs : 0;
  state.clocks = { w: base, b: base };
  engine.post('ucinewgame');
  board.setOrientation(state.userColor);
  if (state.mode !== 'play') setMode('play');
  afterMove();
}

function cancelSearches() {
  if (state.engineSearch) engine.cancel(state.engineSearch);
  state.engineSearch = null;
  stopAnalysis(true);
}

// The side that moved spends the time since its turn began and gains the
// increment; the turn of the other side begins now.
function spendClock(color) {
  const now = performance.now();
  if (state.timeControl.kind === 'clock' && state.turnStarted) {
    state.clocks[color] -= now - state.turnStarted;
    if (state.clocks[color] > 0) state.clocks[color] += state.timeControl.incMs;
  }
  state.turnStarted = now;
}

function positionCommand(chess) {
  const history = chess.history({ verbose: true });
  const first = history.length > 0 ? history[0].before : chess.fen();
  const moves = history.map((m) => m.lan).join(' ');
  const start = first === START_FEN ? 'startpos' : `fen ${first}`;
  return `position ${start}${moves ? ` moves ${moves}` : ''}`;
}

function afterMove() {
  board.setPosition(state.game.fen(), true);
  showMoves();
  state.over = gameEnd();
  if (state.over) {
    announceEnd();
    return;
  }
  if (state.game.turn() !== state.userColor) engineMove();
  else setStatus('Your move.');
}

function gameEnd() {
  const chess = state.game;
  const color = chess.turn();
  if (state.timeControl.kind === 'clock') {
    for (const c of ['w', 'b'])
      if (state.clocks[c] <= 0) return { text: `${COLOR_NAME[c]} lost on time.`, result: c === 'w' ? '0-1' : '1-0' };
  }
  if (chess.isCheckmate())
    return { text: `Checkmate: ${COLOR_NAME[color === 'w' ? 'b' : 'w']} wins.`, result: color === 'w' ? '0-1' : '1-0' };
  if (chess.isStalemate()) return { text: 'Stalemate: the game is drawn.', result: '1/2-1/2' };
  if (chess.isThreefoldRepetition()) return { text: 'Drawn by threefold repetition.', result: '1/2-1/2' };
  if (chess.isDrawByFiftyMoves()) return { text: 'Drawn by the fifty-move rule.', result: '1/2-1/2' };
  if (chess.isInsufficientMaterial())
    return { text: 'Drawn: neither side has the material to mate.', result: '1/2-1/2' };
  return null;
}

function announceEnd() {
  state.game.setHeader('Result', state.over.result);
  showMoves();
  setStatus(`Game over. ${state.over.text}`, true);
  stopClockDisplay();
}

async function engineMove() {
  const chess = state.game;
  const tc = state.timeControl;
  const go = tc.kind === 'clock'
    ? `wtime ${Math.max(1, Math.round(state.clocks.w))} btime ${Math.max(1, Math.round(state.clocks.b))} ` +
      `winc ${tc.incMs} binc ${tc.incMs}`
    : `movetime ${tc.ms}`;
  setStatus('Ostrel is thinking…');
  const search = engine.search(positionCommand(chess), go);
  state.engineSearch = search;
  const started = performance.now();
  const best = await search.done;
  if (state.engineSearch !== search || !best) return;
  state.engineSearch = null;
  const thought = performance.now() - started;
  const mover = chess.turn();
  try {
    chess.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
  } catch (e) {
    setStatus(`The engine sent a move that is not legal here: ${best}`, true);
    console.error(`illegal engine move ${best} in ${chess.fen()}`);
    return;
  }
  spendClock(mover);
  state.thinkTimes.push(Math.round(thought));
  afterMove();
}

function takeBack() {
  if (state.mode !== 'play' || state.game.history().length === 0) return;
  if (state.engineSearch) {
    engine.cancel(state.engineSearch);
    state.engineSearch = null;
    undoPly();
  } else {
    undoPly();
    if (state.game.turn() !== state.userColor && state.game.history().length > 0) undoPly();
  }
  state.over = null;
  state.game.removeHeader?.('Result');
  state.game.setHeader('Result', '*');
  state.turnStarted = performance.now();
  afterMove();
}

function undoPly() {
  state.game.undo();
  state.thinkTimes.pop();
}

function flip() {
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white);
  showClocks();
}

function showMoves() {
  const list = $('moves');
  list.replaceChildren();
  const history = state.game.history({ verbose: true });
  history.forEach((m, i) => {
    const item = document.createElement('li');
    item.textContent = m.san;
    item.dataset.uci = m.lan;
    item.dataset.ply = i + 1;
    const think = state.thinkTimes[i];
    if (think !== null && think !== undefined) {
      item.className = 'engine';
      item.dataset.think = `${(think / 1000).toFixed(1)} s`;
      item.dataset.thinkMs = think;
    }
    if (i % 2 === 0) item.value = i / 2 + 1;
    list.append(item);
  });
  list.scrollTop = list.scrollHeight;
  $('pgn').value = state.game.pgn();
}

$('copy-pgn').addEventListener('click', async () => {
  const text = $('pgn');
  text.select();
  try {
    await navigator.clipboard.writeText(text.value);
    setStatus('The PGN is on the clipboard.');
  } catch {
    setStatus('The PGN is selected: copy it with Ctrl+C.');
  }
});

// --- Clocks ---------------------------------------------------------------------------

function formatClock(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function showClocks() {
  const on = state.mode === 'play' && state.timeControl.kind === 'clock';
  const bottom = board.getOrientation();
  const top = bottom === 'w' ? 'b' : 'w';
  for (const [id, color] of [['clock-top', top], ['clock-bottom', bottom]]) {
    const el = $(id);
    el.hidden = !on;
    if (!on) continue;
    let ms = state.clocks[color];
    const running = !state.over && state.game.turn() === color && state.turnStarted;
    if (running) ms -= performance.now() - state.turnStarted;
    el.textContent = `${COLOR_NAME[color]} ${formatClock(ms)}`;
    el.classList.toggle('running', Boolean(running));
    // The user's flag falls here; the engine's is judged when its move comes.
    if (running && ms <= 0 && color === state.userColor && !state.over) {
      state.clocks[color] = 0;
      state.over = gameEnd();
      announceEnd();
    }
  }
}
let clockTimer = setInterval(showClocks, 200);
function stopClockDisplay() {
  showClocks();
}

// --- Analysis ----------------------------------------------------------------------

function startAnalysis() {
  stopAnalysis(true);
  const chess = state.analysis;
  $('an-depth').textContent = $('an-score').textContent = $('an-nodes').textContent = '…';
  $('an-pv').textContent = '';
  if (chess.moves().length === 0) {
    $('an-pv').textContent = chess.isCheckmate() ? 'Checkmate: no move to analyse.' : 'Stalemate: no move to analyse.';
    return;
  }
  const fen = chess.fen();
  state.analysisSearch = engine.search(positionCommand(chess), 'infinite', (line) => showInfo(fen, line));
  $('analyse').textContent = 'Stop analysis';
  $('analyse').setAttribute('aria-pressed', 'true');
  state.analysisSearch.done.then(() => {});
}

// Ends the analysis; cancel drops the engine's best move as well.
function stopAnalysis(cancel = false) {
  const search = state.analysisSearch;
  state.analysisSearch = null;
  $('analyse').textContent = 'Start analysis';
  $('analyse').setAttribute('aria-pressed', 'false');
  if (!search) return Promise.resolve();
  if (cancel) engine.cancel(search);
  else engine.stop(search);
  return search.done;
}

function showInfo(fen, line) {
  const words = line.split(' ');
  const at = (key) => words.indexOf(key);
  if (at('pv') < 0 || at('score') < 0) return;
  const blackToMove = fen.split(' ')[1] === 'b';
  $('an-depth').textContent = words[at('depth') + 1];
  $('an-nodes').textContent = words[at('nodes') + 1] ?? '–';
  const kind = words[at('score') + 1];
  let value = Number(words[at('score') + 2]);
  if (blackToMove) value = -value;  // the engine scores for the side to move
  $('an-score').textContent = kind === 'mate'
    ? `${value > 0 ? '' : '-'}#${Math.abs(value)} (${value > 0 ? 'White' : 'Black'} mates)`
    : `${value >= 0 ? '+' : ''}${(value / 100).toFixed(2)}`;
  $('an-pv').textContent = pvToSan(fen, words.slice(at('pv') + 1).filter(Boolean));
}

function pvToSan(fen, moves) {
  const chess = new Chess(fen);
  const parts = [];
  for (const uci of moves) {
    const number = Number(chess.fen().split(' ')[5]);
    const white = chess.turn() === 'w';
    let san;
    try {
      san = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san;
    } catch {
      break;
    }
    if (white) parts.push(`${number}.`);
    else if (parts.length === 0) parts.push(`${number}…`);
    parts.push(san);
  }
  return parts.join(' ');
}

$('analyse').addEventListener('click', toggleAnalysis);
function toggleAnalysis() {
  if (state.mode !== 'analyse') setMode('analyse');
  if (state.analysisSearch) stopAnalysis();
  else startAnalysis();
}

// Sets up a position: the engine judges the FEN first, and a refused one is
// shown with the engine's own reason.
async function setupFen(text) {
  const fen = text.trim().replace(/\s+/g, ' ');
  const message = $('fen-message');
  message.className = 'fen-message';
  message.textContent = 'checking…';
  await stopAnalysis(true);
  const notes = [];
  const off = engine.onLine((line) => {
    if (line.startsWith('info string ')) notes.push(line.slice('info string '.length));
  });
  engine.post(`position fen ${fen}`);
  await engine.ready();
  off();
  const refusal = notes.find((n) => n.includes('refused'));
  if (refusal) {
    message.textContent = `The engine refused this FEN: ${refusal}`;
    return false;
  }
  // chess.js wants all six fields; the engine is content with four.
  const fields = fen.split(' ');
  const full = [...fields, ...['0', '1'].slice(fields.length - 4)].slice(0, 6).join(' ');
  try {
    state.analysis = new Chess(full);
  } catch (e) {
    message.textContent = `The board cannot show this position: ${e.message}`;
    return false;
  }
  message.className = 'fen-message ok';
  message.textContent = notes.length > 0 ? `Set up. The engine says: ${notes.join('; ')}` : 'Set up.';
  $('fen-input').value = state.analysis.fen();
  board.setPosition(state.analysis.fen(), false);
  return true;
}

$('fen-form').addEventListener('submit', (event) => {
  event.preventDefault();
  setupFen($('fen-input').value);
});
$('fen-start').addEventListener('click', () => setupFen(START_FEN));
$('fen-game').addEventListener('click', () => setupFen(state.game.fen()));

// --- Modes, status, keys ------------------------------------------------------------

function setMode(mode) {
  if (mode === state.mode) return;
  if (state.mode === 'analyse') stopAnalysis(true);
  if (mode === 'analyse' && state.engineSearch) {
    // The game waits: its search is dropped and asked again on return.
    engine.cancel(state.engineSearch);
    state.engineSearch = null;
  }
  state.mode = mode;
  for (const m of ['play', 'analyse', 'settings']) {
    $(`panel-${m}`).hidden = m !== mode;
    $(`mode-${m}`).setAttribute('aria-pressed', String(m === mode));
  }
  if (mode === 'analyse') {
    if (!$('fen-input').value) $('fen-input').value = state.analysis.fen();
    board.setPosition(state.analysis.fen(), false);
    setStatus('Analysis: move pieces for either side.');
  } else if (mode === 'play') {
    board.setPosition(state.game.fen(), false);
    if (state.over) setStatus(`Game over. ${state.over.text}`, true);
    else if (state.game.turn() !== state.userColor && state.engineReady) engineMove();
    else setStatus('Your move.');
  }
  showClocks();
}

function setStatus(text, over = false) {
  const status = $('status');
  status.textContent = typeof text === 'string' ? text : text.text;
  status.classList.toggle('over', over);
}

$('mode-play').addEventListener('click', () => setMode('play'));
$('mode-analyse').addEventListener('click', () => setMode('analyse'));
$('mode-settings').addEventListener('click', () => setMode('settings'));
$('new-game').addEventListener('click', newGame);
$('take-back').addEventListener('click', takeBack);
$('flip').addEventListener('click', flip);

document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (target.closest('input, textarea, select')) return;
  const actions = {
    n: newGame, t: takeBack, f: flip, a: toggleAnalysis,
    m: () => $('move-input').focus(),
  };
  const action = actions[event.key.toLowerCase()];
  if (action) {
    event.preventDefault();
    action();
  }
});

void clockTimer;
