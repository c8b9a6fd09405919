// Review: the engine goes over the main line of the game shown (a finished
// game, an imported one, or the game so far) at the budget chosen, with a
// progress bar and Cancel, while the page stays in use. Then the graph, the
// marks in the move list, the better move as an arrow with a short line, a
// summary per side and the annotated PGN.
//
//   createReview({ $, scheduler, model, view, engineReady })
//     -> { start(), state(), learnState(), marks(), arrows(), puzzle(), tryMove(move) }
// $: the page's elements (the budget is read and the buttons wired here);
// model: state, shown(); view: changed(), render(), go(id). state() is the
// review's panel state as reviewState() below makes it, which view.js draws
// (review/review-panel.js); this module draws nothing itself. puzzle(),
// tryMove() and learnState() are learning from the mistakes (learn-view.js):
// the position the board shows instead of the game's, the player's move
// there, and its panel's state (drawn by learn/learn-panel.js).
import { engineClient } from '../engine/engine-client.js';
import { helpBarred } from '../chess/game.js';
import { annotatedPgn } from './pgn.js';
import { startReview } from './driver.js';
import { createLearnView } from '../learn/learn-view.js';
import { COLOR_NAME, halfMoves, START_FEN } from '../chess/rules.js';
import { PRIORITY } from '../engine/scheduler.js';
import { NEUTRAL_STYLE } from '../engine/play-style.js';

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

// What a finished review says at the position shown: the poor move just
// played or the one the game went on to play, with the better move.
function moveSaid(here) {
  const m = here?.move;
  if (!m) return 'Click the graph or a move to see the game at that point.';
  const best = m.bestSan ? ` – ${m.bestSan} was best (the green arrow): ${m.line.join(' ')}` : '';
  const word = WORDS[m.judgement].toLowerCase();
  const a = /^[aeiou]/.test(word) ? 'an' : 'a';
  return `${here.next ? `Next, ${a}` : a[0].toUpperCase() + a.slice(1)} ${word}: ${m.san}${m.mark}${best}`;
}

// How far a review has gone: the positions searched, then each mark's
// deeper check, said in words as it happens.
//   -> { done, total, text }
export function progressOf({ done, total, checking }) {
  if (!checking) return { done, total, text: `Reviewing: ${done} of ${total} positions` };
  const { done: n, total: of, san, bestSan, step, steps } = checking;
  const against = bestSan ? ` against ${bestSan}` : '';
  return {
    done: n * steps + step,
    total: of * steps,
    text: `Checking mark ${n + 1} of ${of}: ${san}${against}, a deeper look (${step + 1} of ${steps})`,
  };
}

// The review's panel state. s is the page's state, record the game shown;
// running ({ done, total }) a review going on, reviewed the finished review
// of the record shown ({ ids, review }) or null, here what it says at the
// position shown (judgedHere() below); message and ready are the module's
// and the engine's; learning hides the better move (it is the answer).
//   reviewState(s, record, { running, reviewed, here, message, ready, learning })
//     -> { boxShown, startText, startDisabled, progress, message, result }
// result: null, or { graph: { evals, moves, ids, current }, sides: [{ color,
// colorName, name, inaccuracy, mistake, blunder, accuracy }], moveShown, moveText, poor }
export function reviewState(s, record, { running, reviewed, here, message, ready, learning }) {
  const live = record === s.game && !s.game.result;
  let result = null;
  if (reviewed) {
    const at = reviewed.ids.indexOf(record.view);
    result = {
      graph: {
        evals: reviewed.review.evals,
        moves: reviewed.review.moves,
        ids: reviewed.ids,
        current: at >= 0 ? at : null,
      },
      sides: ['w', 'b'].map((c) => {
        const side = reviewed.review.summary[c];
        const name = record.headers?.[COLOR_NAME[c]];
        return {
          color: c,
          colorName: COLOR_NAME[c],
          name: name && name !== '?' ? name : COLOR_NAME[c],
          inaccuracy: side.inaccuracy,
          mistake: side.mistake,
          blunder: side.blunder,
          accuracy: side.accuracy === null ? '–' : `${Math.round(side.accuracy)} %`,
        };
      }),
      moveShown: !learning,
      moveText: moveSaid(here),
      poor: Boolean(here?.move),
    };
  }
  return {
    boxShown: s.mode !== 'settings' && (record.tree.root.children.length > 0 || Boolean(running)),
    startText: live ? 'Review the game so far' : 'Review the game',
    startDisabled: Boolean(running) || !ready || (record === s.game && helpBarred(s.game)),
    progress: running ? progressOf(running) : null,
    message,
    result,
  };
}

// The poor moves of a finished review r by node id, for the move list.
function marksOf(r) {
  const out = new Map();
  if (r)
    r.review.moves.forEach((m, i) => m.judgement && out.set(r.ids[i + 1], { mark: m.mark, judgement: m.judgement }));
  return out;
}

// The poor move just played at the node shown (view), or else the poor move
// the game went on to play from it: the better move can be shown for both.
function judgedAt(r, view) {
  const i = r ? r.ids.indexOf(view) : -1;
  if (i < 0) return null;
  const played = i > 0 ? r.review.moves[i - 1] : null;
  if (played?.judgement) return { move: played, next: false };
  const next = r.review.moves[i];
  return next?.judgement ? { move: next, next: true } : null;
}

// The finished review done, if it is of record and its moves are still the game's.
function reviewOf(done, record) {
  if (!done || done.record !== record) return null;
  const { ids } = gameOf(record);
  return ids.length >= done.ids.length && done.ids.every((id, i) => ids[i] === id) ? done : null;
}

// Why a review cannot start on record (s: the page's state), or null.
function refusal(s, record, game) {
  if (record === s.game && helpBarred(record))
    return 'The review opens when this game has ended: finish it or resign first.';
  return game.moves.length === 0 ? 'There are no moves to review yet.' : null;
}

// The green arrow of the better move at a poor move (judgedAt's), if any.
function betterArrow(here) {
  const m = here?.move;
  return m?.best ? [{ from: m.best.slice(0, 2), to: m.best.slice(2, 4), brush: 'green' }] : [];
}

function downloadPgn(r) {
  const text = annotatedPgn(r.game, r.review, r.record.headers ?? {});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  link.download = 'ostrel-review.pgn';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// One review of game on the page's engine at budget: the engine's client,
// the run, and the promise of its outcome. onProgress(done, total, checking).
function launch(scheduler, game, budget, onProgress) {
  const client = engineClient(scheduler, { priority: PRIORITY.review, before: NEUTRAL_STYLE, chess960: game.chess960 });
  const release = scheduler.claim(); // one search after another, the analysis waits
  const run = startReview(client, game, {
    budget,
    onProgress: (n, total, _analyses, checking) => onProgress(n, total, checking ?? null),
  });
  const outcome = run.promise.finally(release);
  return { run, client, outcome };
}

// What a review's end says: the engine failed, it was cancelled, or its time.
function endMessage(scheduler, result, game, seconds) {
  if (scheduler.failed) return 'The engine stopped, so the review could not finish.';
  if (result.cancelled) return 'Review cancelled.';
  return `Reviewed ${halfMoves(game.moves.length)} in ${seconds} s.`;
}

export function createReview({ $, scheduler, model, view, engineReady }) {
  let running = null; // { run, client, record, done, total, checking }
  let done = null; // { record, game, ids, review, budget }
  let message = ''; // what the last review asked for came to
  const tell = (text) => {
    message = text;
    view.render();
  };

  const current = () => reviewOf(done, model.shown());

  async function start() {
    if (running || !engineReady()) return;
    const record = model.shown();
    const { game, ids } = gameOf(record);
    const refused = refusal(model.state, record, game);
    if (refused) return tell(refused);
    const budget = $('review-budget').value;
    const going = launch(scheduler, game, budget, (n, total, checking) => {
      if (running?.run !== going.run) return;
      Object.assign(running, { done: n, total, checking });
      view.render();
    });
    running = { run: going.run, client: going.client, record, done: 0, total: game.moves.length + 1 };
    tell('');
    const started = performance.now();
    const result = await going.outcome;
    running = null;
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    message = endMessage(scheduler, result, game, seconds);
    if (!scheduler.failed && !result.cancelled) {
      done = { record, game, ids, review: result.review, budget };
      console.info(`review: ${game.moves.length} half-moves at ${budget} in ${seconds} s`);
    }
    view.changed();
  }

  function cancel() {
    if (!running) return;
    running.run.cancel();
    running.client.cancel();
  }

  const judgedHere = () => judgedAt(current(), model.shown().view);

  const arrows = () => (learn.active() ? learn.arrows() : betterArrow(judgedHere()));

  function state() {
    return reviewState(model.state, model.shown(), {
      running,
      reviewed: current(),
      here: judgedHere(),
      message,
      ready: engineReady(),
      learning: learn.active(),
    });
  }

  // The player's side of the game played here, else White.
  const defaultSide = () => {
    const game = model.state.game;
    return model.shown() === game && game.userColor ? game.userColor : 'w';
  };
  const learn = createLearnView({ $, scheduler, view, reviewed: current, defaultSide, before: NEUTRAL_STYLE });

  $('review-start').addEventListener('click', start);
  $('review-cancel').addEventListener('click', cancel);
  $('review-pgn').addEventListener('click', () => current() && downloadPgn(current()));
  $('result-review').addEventListener('click', start);

  const marks = () => marksOf(current());
  return { start, state, learnState: learn.state, marks, arrows, puzzle: learn.puzzle, tryMove: learn.tryMove };
}
