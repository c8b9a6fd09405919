// Draws the page from its state: the panels, the board, the move list, the
// players and clocks, the engine's figures and the status line.
import { formatClock } from '../chess/clock.js';
import { barScore, showEval } from './eval-bar.js';
import { isLiveClockGame, premoveOf, toMove } from '../chess/game.js';
import { renderMoves } from './move-list.js';
import { exportPgn } from '../chess/pgn.js';
import { COLOR_NAME, destinations, fullMove, inCheck, materialDiff, sideToMove } from '../chess/rules.js';
import { now } from '../chess/time.js';
import { announceMove } from './spoken.js';
import { createAnalysisPanel } from '../analysis/analysis-panel.js';
import { createEditorPanel } from '../editor/editor-panel.js';
import { drawLearn } from '../learn/learn-panel.js';
import { drawLevels } from '../play/level-panel.js';
import { drawPlay } from '../play/play-panel.js';
import { createReviewPanel } from '../review/review-panel.js';

// A number per tree, so a game imported in place of another of the same
// length still redraws the move list.
const treeIds = new WeakMap();
let treeCount = 0;
const treeId = (tree) => {
  if (!treeIds.has(tree)) treeIds.set(tree, ++treeCount);
  return treeIds.get(tree);
};

// The pieces a side has more of, drawn as the other side's captures are on
// a scoresheet: black figures read best small.
const PIECE_SIGN = { q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' };

// What it draws from: $ (the page's elements), the board, the game model
// (state, shown(), node(), mayMove()), page() (the engine's state and what
// is said: { ready, failed, mode, message }) and each controller's panel
// state and figures:
//   play { state(), score(), thinking() }, drawn by play/play-panel.js;
//   analysis { state(), score(), arrows(), playLine(moves), pickGame(i) },
//     drawn by analysis/analysis-panel.js;
//   review { state(), learnState(), marks(), arrows(), puzzle() }, drawn by
//     review/review-panel.js and learn/learn-panel.js;
//   levels { state() }, the level and style chosen, drawn by play/level-panel.js;
//   editor { state() } (null while the editor is being made), drawn by
//     editor/editor-panel.js.
// go(id) is a click on a move in the list or the review's graph. It
// changes nothing but the page.
//   createView({ $, board, model, page, panels, go }) -> { render(), renderEngine(), renderPlayers() }
export function createView({ $, board, model, page, panels, go }) {
  let lastList = null;
  const drawAnalysis = createAnalysisPanel($, {
    playLine: (moves) => panels.analysis.playLine(moves),
    pickGame: (i) => panels.analysis.pickGame(i),
  });
  const drawReview = createReviewPanel($, { go });
  const drawEditor = createEditorPanel($);

  let sideFor = null; // the panel and the game the side column was last drawn for

  function render() {
    const s = model.state;
    const record = model.shown();
    const node = model.node();
    for (const m of ['play', 'analyse', 'editor', 'settings']) {
      $(`panel-${m}`).hidden = m !== s.mode;
      $(`mode-${m}`).setAttribute('aria-pressed', String(m === s.mode));
    }
    // Another panel, or a new game, shows the side column from its top: on a
    // phone on its side it scrolls by itself, and would keep the last view's place.
    if (sideFor?.mode !== s.mode || sideFor?.game !== s.game) {
      sideFor = { mode: s.mode, game: s.game };
      $('side-column').scrollTop = 0;
    }
    document.body.dataset.mode = s.mode; // the editor's board and pieces take the board's place
    $('pgn-box').hidden = s.mode === 'settings' || s.mode === 'editor';
    // Learning from the mistakes, the board shows the exercise instead.
    const puzzle = panels.review.puzzle();
    board.show(
      puzzle
        ? {
            fen: puzzle.fen,
            orientation: puzzle.orientation,
            lastMove: puzzle.lastMove,
            check: inCheck(puzzle.fen),
            dests: puzzle.dests,
          }
        : {
            fen: node.fen,
            orientation: s.orientation,
            lastMove: node.uci ? [node.uci.slice(0, 2), node.uci.slice(2, 4)] : null,
            check: inCheck(node.fen),
            dests: model.mayMove() ? destinations(node.fen) : null,
            premove: premoveOf(s.game, { mode: s.mode, premoves: s.settings.premoves, ready: page().ready }),
          },
    );
    // The list is drawn again only when it changed, so a click on it is never lost.
    const result = record === s.game ? s.game.result : null;
    const marks = panels.review.marks();
    const listKey = [
      treeId(record.tree),
      record === s.game,
      record.tree.root.fen,
      record.tree.nextId,
      record.tree.nodes.size,
      record.view,
      result?.result,
      [...marks.keys()],
    ];
    if (JSON.stringify(listKey) !== lastList) {
      lastList = JSON.stringify(listKey);
      renderMoves($('moves'), record.tree, record.view, result, go, marks);
      $('pgn').value = exportPgn(record.tree, record.headers);
    }
    $('undo').hidden = s.mode !== 'analyse';
    $('nav-prev').disabled = $('nav-first').disabled = node.parent === null;
    $('nav-next').disabled = node.children.length === 0;
    announce(record, node);
    renderPlayers();
    renderEngine();
    drawPlay($, panels.play.state());
    drawLevels($, panels.levels.state());
    const editor = panels.editor.state();
    if (editor) drawEditor(editor);
    drawReview(panels.review.state());
    drawLearn($, panels.review.learnState());
    $('show-eval-play').checked = s.settings.showEvalInPlay;
    renderLooks(s.settings);
    const status = $('status');
    const said = page().message ?? { text: puzzle?.said ?? defaultStatus(), warn: false };
    status.textContent = said.text;
    status.classList.toggle('warn', said.warn);
  }

  // What the engine says: the eval bar, its arrow and the analysis figures.
  function renderEngine() {
    const s = model.state;
    const inPlay = s.mode === 'play';
    const learning = panels.review.puzzle() !== null; // the engine's view would give the answer
    showEval(
      $('eval-bar'),
      barScore(model.node().fen, inPlay ? panels.play.score() : panels.analysis.score()),
      s.orientation,
      !learning &&
        ((s.mode === 'analyse' && !panels.analysis.state().barred) ||
          (inPlay && s.settings.showEvalInPlay && !isLiveClockGame(s.game))),
    );
    const engineArrows = s.mode === 'analyse' && !learning ? panels.analysis.arrows() : [];
    board.arrows([...panels.review.arrows(), ...engineArrows]);
    drawAnalysis(panels.analysis.state());
  }

  // Coordinates, the board's colours and light or dark: the system's choice
  // unless the player made one.
  function renderLooks(settings) {
    const coords = settings.coordinates !== false;
    const look = settings.boardLook ?? 'brown';
    const theme = settings.theme ?? 'system';
    $('auto-queen').checked = Boolean(settings.autoQueen);
    $('premoves').checked = settings.premoves !== false;
    $('coordinates').checked = coords;
    $('board-look').value = look;
    $('page-theme').value = theme;
    const boardEl = $('board');
    boardEl.classList.toggle('no-coords', !coords);
    for (const l of ['blue', 'green']) boardEl.classList.toggle(`look-${l}`, look === l);
    if (theme === 'system') delete document.documentElement.dataset.theme;
    else document.documentElement.dataset.theme = theme;
  }

  // The move that came onto the board, read out (aria-live): a move played
  // by either side or stepped to; a jump elsewhere says the position.
  let announced = null;
  function announce(record, node) {
    const key = `${treeId(record.tree)}:${node.id}`;
    if (key === announced) return;
    announced = key;
    const region = $('announce');
    if (!node.san) {
      region.textContent = 'The starting position.';
      return;
    }
    const color = node.ply % 2 === 1 ? 'w' : 'b';
    const game = model.state.game;
    const byName =
      record === game && model.state.mode === 'play' ? (color === game.userColor ? 'You' : 'Ostrel') : undefined;
    region.textContent = announceMove({ number: fullMove(node.ply - 1), color, san: node.san, byName });
  }

  function defaultStatus() {
    const s = model.state;
    if (!page().ready) return startingText();
    const node = model.node();
    if (s.mode === 'play') {
      const game = s.game;
      if (game.view !== game.tip) return 'An earlier position of the game: » or End goes back to the game.';
      if (game.result) return `Game over. ${game.result.text}`;
      if (panels.play.thinking()) return 'Ostrel is thinking…';
      return toMove(game) === game.userColor ? 'Your move.' : '';
    }
    if (s.mode === 'settings') return 'Settings: a change counts from the engine’s next search.';
    if (s.mode === 'editor') return 'Board editor: set the position up, then play or analyse it.';
    if (node.children.length === 0 && !findAnyMove(node.fen)) return 'No move here: the game is over in this position.';
    return `Analysis: ${COLOR_NAME[sideToMove(node.fen)]} to move; move pieces for either side.`;
  }

  function startingText() {
    if (page().failed) return 'The engine is not running (see above).';
    if (page().mode === 'messages') return 'Starting the engine in message mode…';
    return 'Starting the engine…';
  }

  const findAnyMove = (fen) => destinations(fen).size > 0;

  // The names and clocks above and below the board, for the side at each edge.
  function renderPlayers() {
    const s = model.state;
    const record = model.shown();
    const game = s.game;
    const clockOn = s.mode === 'play' && game.clock;
    const t = now();
    const material = materialDiff(model.node().fen);
    const bottom = panels.review.puzzle()?.orientation ?? s.orientation;
    for (const [id, color] of [
      ['player-top', bottom === 'w' ? 'b' : 'w'],
      ['player-bottom', bottom],
    ]) {
      const row = $(id);
      const name = record.headers?.[COLOR_NAME[color]];
      row.querySelector('.name').textContent = `${COLOR_NAME[color]}${name && name !== '?' ? `: ${name}` : ''}`;
      const ahead = material[color];
      const shown = row.querySelector('.material');
      shown.textContent = `${ahead.pieces.map((p) => PIECE_SIGN[p]).join('')}${ahead.points > 0 ? ` +${ahead.points}` : ''}`;
      shown.setAttribute(
        'aria-label',
        ahead.points > 0 ? `${COLOR_NAME[color]} is ${ahead.points} ahead in material` : '',
      );
      const clock = row.querySelector('.clock');
      clock.hidden = !clockOn;
      if (!clockOn) continue;
      const left = game.clock.remaining(color, t);
      clock.textContent = formatClock(left);
      clock.dataset.color = color;
      clock.classList.toggle('running', game.clock.running === color);
      clock.classList.toggle('low', left < 10000);
    }
  }

  return { render, renderEngine, renderPlayers };
}
