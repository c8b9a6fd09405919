// Review: the engine goes over the main line of the game shown (a finished
// game, an imported one, or the game so far) at the budget chosen, with a
// progress bar and Cancel, while the page stays in use. Then the graph, the
// marks in the move list, the better move as an arrow with a short line, a
// summary per side and the annotated PGN.
//
//   createReview({ $, scheduler, model, view, engineReady })
//     -> { start(), render(), marks(), arrows(), puzzle(), tryMove(move) }
// model: state, shown(); view: changed(), render(), go(id). puzzle() and
// tryMove() are learning from the mistakes (learn-view.js): the position the
// board shows instead of the game's, and the player's move there.
import { engineClient } from './engine-client.js';
import { isLiveClockGame } from './game.js';
import { drawGraph } from './eval-graph.js';
import { annotatedPgn } from './review/pgn.js';
import { startReview } from './review/driver.js';
import { createLearnView } from './learn-view.js';
import { COLOR_NAME, START_FEN } from './rules.js';
import { PRIORITY } from './scheduler.js';
import { NEUTRAL_STYLE } from './play-style.js';

const WORDS = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };

// The game of a record as the review reads it: its main line from the root.
function gameOf(record) {
  const line = record.tree.line(0);
  const root = record.tree.root.fen;
  const { chess960 } = record.tree.rules;
  const game = {
    startFen: root === START_FEN && !chess960 ? undefined : root,
    moves: line.slice(1).map((n) => n.uci),
    chess960,
  };
  return { game, ids: line.map((n) => n.id) };
}

export function createReview({ $, scheduler, model, view, engineReady }) {
  let running = null; // { run, client, record, done, total }
  let done = null; // { record, game, ids, review, budget }
  let graphKey = null;

  // The finished review of the record shown, while its moves are still the game's.
  function current() {
    const record = model.shown();
    if (!done || done.record !== record) return null;
    const { ids } = gameOf(record);
    return ids.length >= done.ids.length && done.ids.every((id, i) => ids[i] === id) ? done : null;
  }

  async function start() {
    if (running || !engineReady()) return;
    const record = model.shown();
    if (record === model.state.game && isLiveClockGame(record)) {
      $('review-message').textContent = 'The review opens when this clock game has ended.';
      return;
    }
    const { game, ids } = gameOf(record);
    if (game.moves.length === 0) {
      $('review-message').textContent = 'There are no moves to review yet.';
      return;
    }
    const budget = $('review-budget').value;
    const client = engineClient(scheduler, {
      priority: PRIORITY.review,
      before: NEUTRAL_STYLE,
      chess960: game.chess960,
    });
    const release = scheduler.claim(); // one search after another, the analysis waits
    const run = startReview(client, game, {
      budget,
      onProgress: (n, total) => {
        if (running?.run !== run) return;
        running.done = n;
        running.total = total;
        render();
      },
    });
    running = { run, client, record, done: 0, total: game.moves.length + 1 };
    $('review-message').textContent = '';
    view.render();
    const started = performance.now();
    const result = await run.promise;
    release();
    running = null;
    if (scheduler.failed) $('review-message').textContent = 'The engine stopped, so the review could not finish.';
    else if (result.cancelled) $('review-message').textContent = 'Review cancelled.';
    else {
      done = { record, game, ids, review: result.review, budget };
      const seconds = ((performance.now() - started) / 1000).toFixed(1);
      $('review-message').textContent = `Reviewed ${game.moves.length} half-moves in ${seconds} s.`;
      console.info(`review: ${game.moves.length} half-moves at ${budget} in ${seconds} s`);
    }
    graphKey = null;
    view.changed();
  }

  function cancel() {
    if (!running) return;
    running.run.cancel();
    running.client.cancel();
  }

  // The poor moves by node id, for the move list.
  function marks() {
    const r = current();
    const out = new Map();
    if (r)
      r.review.moves.forEach((m, i) => m.judgement && out.set(r.ids[i + 1], { mark: m.mark, judgement: m.judgement }));
    return out;
  }

  // The poor move just played at the position shown, or else the poor move
  // the game went on to play from it: the better move can be shown for both.
  function judgedHere() {
    const r = current();
    if (!r) return null;
    const i = r.ids.indexOf(model.shown().view);
    if (i < 0) return null;
    const played = i > 0 ? r.review.moves[i - 1] : null;
    if (played?.judgement) return { move: played, next: false };
    const next = r.review.moves[i];
    return next?.judgement ? { move: next, next: true } : null;
  }

  function arrows() {
    if (learn.active()) return learn.arrows();
    const m = judgedHere()?.move;
    return m?.best ? [{ from: m.best.slice(0, 2), to: m.best.slice(2, 4), brush: 'green' }] : [];
  }

  function summaryRows(review, headers) {
    const head = document.createElement('tr');
    for (const [t, title] of [
      ['', ''],
      ['?!', 'Inaccuracies'],
      ['?', 'Mistakes'],
      ['??', 'Blunders'],
      ['Accuracy', 'Accuracy over the game: a weighted and a harmonic mean of the moves'],
    ]) {
      const th = document.createElement('th');
      th.textContent = t;
      th.title = title;
      head.append(th);
    }
    const rows = ['w', 'b'].map((c) => {
      const s = review.summary[c];
      const name = headers?.[COLOR_NAME[c]];
      const tr = document.createElement('tr');
      tr.dataset.side = c;
      const cells = [
        name && name !== '?' ? name : COLOR_NAME[c],
        s.inaccuracy,
        s.mistake,
        s.blunder,
        s.accuracy === null ? '–' : `${Math.round(s.accuracy)} %`,
      ];
      cells.forEach((v, k) => {
        const td = document.createElement(k === 0 ? 'th' : 'td');
        td.textContent = String(v);
        if (k === 0) {
          const dot = document.createElement('span');
          dot.className = `side-dot ${c}`;
          dot.title = COLOR_NAME[c];
          td.prepend(dot);
        }
        tr.append(td);
      });
      return tr;
    });
    return [head, ...rows];
  }

  function render() {
    const s = model.state;
    const record = model.shown();
    $('review-box').hidden = s.mode === 'settings' || (record.tree.root.children.length === 0 && !running);
    const live = record === s.game && !s.game.result;
    $('review-start').textContent = live ? 'Review the game so far' : 'Review the game';
    $('review-start').disabled = Boolean(running) || !engineReady() || (record === s.game && isLiveClockGame(s.game));
    $('review-progress').hidden = !running;
    if (running) {
      $('review-bar').max = running.total;
      $('review-bar').value = running.done;
      $('review-count').textContent = `Reviewing: ${running.done} of ${running.total} positions`;
    }
    const r = current();
    $('review-result').hidden = !r;
    learn.render();
    if (!r) return;
    const at = r.ids.indexOf(record.view);
    const key = JSON.stringify([r.ids, at]);
    if (key !== graphKey) {
      graphKey = key;
      drawGraph($('eval-graph'), {
        evals: r.review.evals,
        moves: r.review.moves,
        current: at >= 0 ? at : null,
        onPick: (i) => view.go(r.ids[i]),
      });
      $('review-summary').replaceChildren(...summaryRows(r.review, record.headers));
    }
    $('review-move').hidden = learn.active(); // it names the better move
    const here = judgedHere();
    const m = here?.move;
    let said = 'Click the graph or a move to see the game at that point.';
    if (m) {
      const best = m.bestSan ? ` – ${m.bestSan} was best (the green arrow): ${m.line.join(' ')}` : '';
      const word = WORDS[m.judgement].toLowerCase();
      const a = /^[aeiou]/.test(word) ? 'an' : 'a';
      said = `${here.next ? `Next, ${a}` : a[0].toUpperCase() + a.slice(1)} ${word}: ${m.san}${m.mark}${best}`;
    }
    $('review-move').textContent = said;
    $('review-move').classList.toggle('poor', Boolean(m));
  }

  function download() {
    const r = current();
    if (!r) return;
    const text = annotatedPgn(r.game, r.review, r.record.headers ?? {});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
    link.download = 'ostrel-review.pgn';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The player's side of the game played here, else White.
  const defaultSide = () => {
    const game = model.state.game;
    return model.shown() === game && game.userColor ? game.userColor : 'w';
  };
  const learn = createLearnView({ $, scheduler, view, reviewed: current, defaultSide, before: NEUTRAL_STYLE });

  $('review-start').addEventListener('click', start);
  $('review-cancel').addEventListener('click', cancel);
  $('review-pgn').addEventListener('click', download);
  $('result-review').addEventListener('click', start);

  return { start, render, marks, arrows, puzzle: learn.puzzle, tryMove: learn.tryMove };
}
