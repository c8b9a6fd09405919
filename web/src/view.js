// Draws the page from its state: the panels, the board, the move list, the
// players and clocks, the engine's figures and the status line.
import { formatClock } from './clock.js';
import { showEval } from './eval-bar.js';
import { isLiveClockGame, toMove } from './game.js';
import { renderMoves } from './move-list.js';
import { exportPgn } from './pgn.js';
import { COLOR_NAME, destinations, inCheck, sideToMove } from './rules.js';
import { now } from './time.js';

// A number per tree, so a game imported in place of another of the same
// length still redraws the move list.
const treeIds = new WeakMap();
let treeCount = 0;
const treeId = (tree) => {
  if (!treeIds.has(tree)) treeIds.set(tree, ++treeCount);
  return treeIds.get(tree);
};

export function createView(app, board) {
  const { $ } = app;
  let lastList = null;

  function render() {
    const s = app.state;
    const record = app.shown();
    const node = app.node();
    for (const m of ['play', 'analyse', 'settings']) {
      $(`panel-${m}`).hidden = m !== s.mode;
      $(`mode-${m}`).setAttribute('aria-pressed', String(m === s.mode));
    }
    $('pgn-box').hidden = s.mode === 'settings';
    board.show({
      fen: node.fen, orientation: s.orientation, lastMove: node.uci ? [node.uci.slice(0, 2), node.uci.slice(2, 4)] : null,
      check: inCheck(node.fen), dests: app.userMayMove() ? destinations(node.fen) : null,
    });
    // The list is drawn again only when it changed, so a click on it is never lost.
    const result = record === s.game ? s.game.result : null;
    const marks = app.review.marks();
    const listKey = [treeId(record.tree), record === s.game, record.tree.root.fen, record.tree.nextId, record.tree.nodes.size, record.view, result?.result,
      [...marks.keys()]];
    if (JSON.stringify(listKey) !== lastList) {
      lastList = JSON.stringify(listKey);
      renderMoves($('moves'), record.tree, record.view, result, app.go, marks);
      $('pgn').value = exportPgn(record.tree, record.headers);
    }
    $('undo').hidden = s.mode !== 'analyse';
    $('nav-prev').disabled = $('nav-first').disabled = node.parent === null;
    $('nav-next').disabled = node.children.length === 0;
    renderPlayers();
    renderEngine();
    app.play.render();
    app.review.render();
    $('show-eval-play').checked = s.settings.showEvalInPlay;
    const status = $('status');
    const said = app.message ?? { text: defaultStatus(), warn: false };
    status.textContent = said.text;
    status.classList.toggle('warn', said.warn);
  }

  // What the engine says: the eval bar, its arrow and the analysis figures.
  function renderEngine() {
    const s = app.state;
    const inPlay = s.mode === 'play';
    showEval($('eval-bar'), inPlay ? app.play.score() : app.analysis.score(), s.orientation,
      s.mode === 'analyse' || (inPlay && s.settings.showEvalInPlay && !isLiveClockGame(s.game)));
    const engineArrows = s.mode === 'analyse' ? app.analysis.arrows().map(([from, to]) => ({ from, to })) : [];
    board.arrows([...app.review.arrows(), ...engineArrows]);
    app.analysis.render();
  }

  function defaultStatus() {
    const s = app.state;
    if (!app.engineReady) return startingText();
    const node = app.node();
    if (s.mode === 'play') {
      const game = s.game;
      if (game.view !== game.tip) return 'An earlier position of the game: » or End goes back to the game.';
      if (game.result) return `Game over. ${game.result.text}`;
      if (app.play.thinking()) return 'Ostrel is thinking…';
      return toMove(game) === game.userColor ? 'Your move.' : '';
    }
    if (s.mode === 'settings') return 'Settings: a change counts from the engine’s next search.';
    if (node.children.length === 0 && !findAnyMove(node.fen)) return 'No move here: the game is over in this position.';
    return `Analysis: ${COLOR_NAME[sideToMove(node.fen)]} to move; move pieces for either side.`;
  }

  function startingText() {
    if (app.noEngine) return 'The engine is not running (see above).';
    if (app.hosting?.mode === 'messages') return 'Starting the engine in message mode…';
    return 'Starting the engine…';
  }

  const findAnyMove = (fen) => destinations(fen).size > 0;

  // The names and clocks above and below the board, for the side at each edge.
  function renderPlayers() {
    const s = app.state;
    const record = app.shown();
    const game = s.game;
    const clockOn = s.mode === 'play' && game.clock;
    const t = now();
    for (const [id, color] of [['player-top', s.orientation === 'w' ? 'b' : 'w'], ['player-bottom', s.orientation]]) {
      const row = $(id);
      const name = record.headers?.[COLOR_NAME[color]];
      row.querySelector('.name').textContent = `${COLOR_NAME[color]}${name && name !== '?' ? `: ${name}` : ''}`;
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
