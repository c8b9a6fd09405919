// Learn from your mistakes, on the page: after a review, the board shows
// the position before each of one side's mistakes and blunders, the player
// looks for a better move, the engine says whether it is one; the better
// move can be shown, and a tally ends the run. While it runs the engine's
// own view (arrows, lines, the bar) is hidden: it would give the answer.
//
//   createLearnView({ $, scheduler, view, reviewed, defaultSide, before })
//     -> { puzzle(), tryMove(move), arrows(), state(), active() }
// reviewed() -> the review of the record shown ({ record, game, ids, review,
// budget }) or null; defaultSide() -> 'w' | 'b'; before: the lines each
// search is sent with (the review's neutral options); view: changed(),
// render(), go(id); $: the page's elements (the side is read and set, the
// buttons wired). state() is the panel's state (learnState() below), which
// view.js draws (learn/learn-panel.js); this module draws nothing itself.
import { createJudge, createLearning, mistakesOf } from './learn.js';
import { COLOR_NAME, destinations, moveNumber } from '../chess/rules.js';

const KIND = { mistake: 'Mistake', blunder: 'Blunder' };

// The exercise's state for the panel: c is the session's current position
// (null once all are done), summary the session's tally, side the side
// learning, verdict what is said of the last try.
//   learnRunState(c, { summary, side, verdict }) -> { solved, wrong, count,
//     prompt, verdict, showHidden, showDisabled, nextHidden, nextDisabled, nextText, stopText }
// nextText null: the button keeps its text (it is hidden).
export function learnRunState(c, { summary, side, verdict }) {
  if (!c) {
    return {
      solved: false,
      wrong: false,
      count: `Done with ${COLOR_NAME[side]}’s ${summary.count} position${summary.count === 1 ? '' : 's'}.`,
      prompt: `Found at the first try: ${summary.first}; after another try: ${summary.later}; missed: ${summary.missed}.`,
      verdict: '',
      showHidden: true,
      showDisabled: false,
      nextHidden: true,
      nextDisabled: false,
      nextText: null,
      stopText: 'Close',
    };
  }
  const done = c.state === 'solved' || c.state === 'shown';
  return {
    solved: c.state === 'solved',
    wrong: c.state === 'wrong',
    count: `${KIND[c.judgement]} ${c.index + 1} of ${c.count}: ${moveNumber(c.fen, true)} ${c.san}${c.mark} was played.`,
    prompt: `Find a better move for ${COLOR_NAME[c.mover]}.`,
    verdict,
    showHidden: !c.best || done,
    showDisabled: c.state === 'checking',
    nextHidden: false,
    nextDisabled: c.state === 'checking',
    nextText: c.index + 1 === c.count ? (done ? 'Finish' : 'Skip and finish') : done ? 'Next' : 'Skip',
    stopText: 'Stop',
  };
}

// What is said of the last try at c, the session's current position.
// error: why the try could not be checked, or null; gameMove: the move
// played in the game there (UCI).
export function verdictText(c, { error, gameMove }) {
  const tried = c.last;
  if (error) return error;
  if (c.state === 'checking') return `Checking ${tried.san}…`;
  if (c.state === 'solved')
    return `${tried.san} is good${tried.uci === c.best ? ': the engine’s own choice' : ''}. On to the next one.`;
  if (c.state === 'shown')
    return c.bestSan ? `${c.bestSan} was best (the green arrow).` : 'The engine found no better move to show.';
  if (c.state === 'wrong' && tried.uci === gameMove) return `${tried.san} is the move played in the game: try another.`;
  if (c.state === 'wrong') return `${tried.san} is not good enough: try again, or show the best move.`;
  return 'Play it on the board or type it.';
}

// What the board shows instead of the game at c, the run's current
// position: the position before the mistake (with the move that led
// there), or after the move that solved it. said: for the line under the
// board, which a small screen shows beside it.
function puzzleOf(run, c) {
  const solved = c.state === 'solved' && c.last;
  const fen = solved ? c.last.after : c.fen;
  const before = run.reviewed.record.tree.get(run.reviewed.ids[c.ply]);
  const last = solved ? c.last.uci : before.uci;
  return {
    fen,
    orientation: c.mover,
    lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : null,
    dests: c.state === 'asking' || c.state === 'wrong' ? destinations(fen) : null,
    said:
      c.state === 'asking' && !run.error
        ? `${moveNumber(c.fen, true)} ${c.san}${c.mark} was played: find a better move for ${COLOR_NAME[c.mover]}.`
        : verdictOf(run, c),
  };
}

// The panel's account of a run (learnRunState()), or null with none.
function runState(run) {
  if (!run) return null;
  const c = run.session.current();
  return learnRunState(c, { summary: run.session.summary(), side: run.side, verdict: c ? verdictOf(run, c) : '' });
}

const verdictOf = (run, c) => verdictText(c, { error: run.error, gameMove: run.reviewed.game.moves[c.ply] });

// A run: the session over a review's positions, the claim that keeps the
// analysis off while the player thinks, the side learning and why the last
// try could not be checked.
function startRun({ r, side, scheduler, before }) {
  const fens = r.ids.map((id) => r.record.tree.get(id).fen);
  const judge = createJudge(scheduler, r.game, { budget: r.budget, before });
  return {
    session: createLearning({ review: r.review, fens, side, judge }),
    reviewed: r,
    release: scheduler.claim(),
    side,
    error: null,
  };
}

// A try on the board, checked by the session; why it could not be checked
// is kept on the run, while the run is still the one going on. current()
// -> the run or null; view: render().
function checkTry(current, move, view) {
  const run = current();
  if (!run) return;
  const session = run.session;
  const asked = session.attempt({ uci: move.lan, san: move.san, after: move.after });
  view.render();
  const mine = () => current()?.session === session;
  asked
    .then(
      () => mine() && (current().error = null),
      (e) => mine() && (current().error = `The move could not be checked: ${e.message}.`),
    )
    .then(() => mine() && view.render());
}

// The better move, once shown: a green arrow.
function betterArrow(c) {
  return c?.state === 'shown' && c.best ? [{ from: c.best.slice(0, 2), to: c.best.slice(2, 4), brush: 'green' }] : [];
}

// The panel's buttons; current() -> the run going on, or null.
function wireLearn($, { start, stop, showPosition, current, view }) {
  $('learn-start').addEventListener('click', start);
  $('learn-stop').addEventListener('click', stop);
  $('learn-show').addEventListener('click', () => {
    current()?.session.reveal();
    view.render();
  });
  $('learn-next').addEventListener('click', () => {
    const run = current();
    if (!run) return;
    run.session.next();
    run.error = null;
    showPosition();
  });
}

export function createLearnView({ $, scheduler, view, reviewed, defaultSide, before }) {
  let run = null; // { session, reviewed, release, side, error }
  let sideChosenFor = null; // the review whose side the player picked
  let message = ''; // why a run could not start

  function start() {
    const r = reviewed();
    if (!r || run) return;
    const side = $('learn-side').value;
    if (mistakesOf(r.review, side).length === 0) {
      message = `${COLOR_NAME[side]} made no mistakes or blunders in this game.`;
      view.render();
      return;
    }
    // The analysis stays off while the player thinks: its lines would tell.
    run = startRun({ r, side, scheduler, before });
    message = '';
    showPosition();
  }

  function stop() {
    if (!run) return;
    run.release();
    run = null;
    view.changed();
  }

  // The move list follows to the position of the exercise.
  function showPosition() {
    const c = run.session.current();
    if (c) view.go(run.reviewed.ids[c.ply]);
    view.changed();
  }

  // What the board shows instead of the game, or null.
  function puzzle() {
    const c = run?.session.current();
    return c ? puzzleOf(run, c) : null;
  }

  // The panel's state. It follows the review shown first: a run ends with
  // the review it came from (a new game, another record), and a new review
  // starts with the player's side chosen.
  function state() {
    const r = reviewed();
    if (run && r !== run.reviewed) queueMicrotask(stop);
    if (r && sideChosenFor !== r) {
      sideChosenFor = r;
      $('learn-side').value = defaultSide();
      message = '';
    }
    return {
      startDisabled: Boolean(run) || !r,
      message,
      learning: Boolean(puzzle()),
      run: runState(run),
    };
  }

  wireLearn($, { start, stop, showPosition, current: () => run, view });

  return {
    puzzle,
    tryMove: (move) => checkTry(() => run, move, view),
    arrows: () => betterArrow(run?.session.current()),
    state,
    active: () => run !== null,
  };
}
