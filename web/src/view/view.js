// Draws the page from its state: the panels, the board, the move list, the
// players and clocks, the engine's figures and the status line.
import { barScore, showEval } from './eval-bar.js';
import { isLiveClockGame, premoveOf } from '../chess/game.js';
import { renderMoves } from './move-list.js';
import { exportPgn } from '../chess/pgn.js';
import { destinations, inCheck } from '../chess/rules.js';
import { drawPlayers } from './players.js';
import { createAnnouncer, statusText } from './status.js';
import { treeId } from './tree-id.js';
import { createAnalysisPanel } from '../analysis/analysis-panel.js';
import { createEditorPanel } from '../editor/editor-panel.js';
import { drawLearn } from '../learn/learn-panel.js';
import { drawLevels } from '../play/level-panel.js';
import { drawPlay } from '../play/play-panel.js';
import { createReviewPanel } from '../review/review-panel.js';

// What the board shows: the exercise while learning from the mistakes,
// else the position shown with the moves the player may make there (or
// premove). s: the page's state; mayMove, ready: the player may move now,
// the engine is ready.
function boardView(s, node, puzzle, { mayMove, ready }) {
  if (puzzle)
    return {
      fen: puzzle.fen,
      orientation: puzzle.orientation,
      lastMove: puzzle.lastMove,
      check: inCheck(puzzle.fen),
      dests: puzzle.dests,
    };
  return {
    fen: node.fen,
    orientation: s.orientation,
    lastMove: node.uci ? [node.uci.slice(0, 2), node.uci.slice(2, 4)] : null,
    check: inCheck(node.fen),
    dests: mayMove() ? destinations(node.fen) : null,
    premove: premoveOf(s.game, { mode: s.mode, premoves: s.settings.premoves, ready }),
  };
}

// The move list and the PGN box, drawn again only when the list changed,
// so a click on it is never lost.
//   moveListDrawer($, go) -> draw(record, isGame, result, marks)
function moveListDrawer($, go) {
  let lastList = null;
  return (record, isGame, result, marks) => {
    const listKey = [
      treeId(record.tree),
      isGame,
      record.tree.root.fen,
      record.tree.nextId,
      record.tree.nodes.size,
      record.view,
      result?.result,
      [...marks.keys()],
    ];
    if (JSON.stringify(listKey) === lastList) return;
    lastList = JSON.stringify(listKey);
    renderMoves($('moves'), record.tree, record.view, result, go, marks);
    $('pgn').value = exportPgn(record.tree, record.headers);
  };
}

// The mode's panel and button; another panel, or a new game, shows the
// side column from its top: on a phone on its side it scrolls by itself,
// and would keep the last view's place.
function panelShower($) {
  let sideFor = null; // the panel and the game the side column was last drawn for
  return (s) => {
    for (const m of ['play', 'analyse', 'editor', 'settings']) {
      $(`panel-${m}`).hidden = m !== s.mode;
      $(`mode-${m}`).setAttribute('aria-pressed', String(m === s.mode));
    }
    if (sideFor?.mode !== s.mode || sideFor?.game !== s.game) {
      sideFor = { mode: s.mode, game: s.game };
      $('side-column').scrollTop = 0;
    }
    document.body.dataset.mode = s.mode; // the editor's board and pieces take the board's place
    $('pgn-box').hidden = s.mode === 'settings' || s.mode === 'editor';
  };
}

// Coordinates, the board's colours and light or dark: the system's choice
// unless the player made one.
function renderLooks($, settings) {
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
  const drawAnalysis = createAnalysisPanel($, {
    playLine: (moves) => panels.analysis.playLine(moves),
    pickGame: (i) => panels.analysis.pickGame(i),
  });
  const drawReview = createReviewPanel($, { go });
  const drawEditor = createEditorPanel($);
  const showPanel = panelShower($);
  const drawList = moveListDrawer($, go);
  const announce = createAnnouncer($, model);

  function render() {
    const s = model.state;
    const record = model.shown();
    const node = model.node();
    showPanel(s);
    // Learning from the mistakes, the board shows the exercise instead.
    const puzzle = panels.review.puzzle();
    board.show(boardView(s, node, puzzle, { mayMove: model.mayMove, ready: page().ready }));
    const isGame = record === s.game;
    drawList(record, isGame, isGame ? s.game.result : null, panels.review.marks());
    $('undo').hidden = s.mode !== 'analyse';
    $('nav-prev').disabled = $('nav-first').disabled = node.parent === null;
    $('nav-next').disabled = node.children.length === 0;
    announce(record, node);
    renderPlayers();
    renderEngine();
    drawPanels();
    $('show-eval-play').checked = s.settings.showEvalInPlay;
    renderLooks($, s.settings);
    const status = $('status');
    const said = page().message ?? {
      text: puzzle?.said ?? statusText(model, page(), panels.play),
      warn: false,
    };
    status.textContent = said.text;
    status.classList.toggle('warn', said.warn);
  }

  function drawPanels() {
    drawPlay($, panels.play.state());
    drawLevels($, panels.levels.state());
    const editor = panels.editor.state();
    if (editor) drawEditor(editor);
    drawReview(panels.review.state());
    drawLearn($, panels.review.learnState());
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

  const renderPlayers = () => drawPlayers($, model, panels.review.puzzle());

  return { render, renderEngine, renderPlayers };
}
