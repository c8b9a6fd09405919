// Runs the engine over every position of a game for the review.
//
//   const run = startReview(client, game, { budget: 'quick' | 'normal' | 'deep' | <nodes> | 'depth 18',
//                                           onProgress: (done, total, analyses) => {} });
//   run.cancel();                       // stops at once; the promise resolves with cancelled: true
//   const { analyses, cancelled, review } = await run.promise;
//
// client: send(line) and onLine(callback) (the page's engine or a process
// under node); nothing else may use it until the promise resolves.
// game: { startFen?, moves: [uci] } as in game.js. analyses[i] is
// { score, best, pv, depth } for position i (null for a finished position
// or one not reached: the positions are searched from the last one back);
// review is buildReview's result (null when cancelled).
// The review plays with the engine's own view of the position: the
// personality options are set back to neutral first.
import { createSearcher } from '../uci-search.js';
import { NEUTRAL_STYLE } from '../play-style.js';
import { buildReview, gamePositions } from './game.js';

// Nodes per position. Normal is the budget the check against the reference
// review (web/test/review-games.mjs) is run at.
export const BUDGETS = { quick: 100000, normal: 400000, deep: 1200000 };
const HASH_MB = 16; // the engine's default: the page never changes it

export function startReview(client, game, { budget = 'normal', onProgress } = {}) {
  // A budget of nodes or depth, never time: the same marks on every run.
  const depth = /^depth (\d+)$/.exec(String(budget));
  const nodes = typeof budget === 'number' ? budget : BUDGETS[budget];
  if (!depth && !(nodes > 0)) throw new Error(`unknown review budget ${budget}`);
  const go = depth ? `depth ${depth[1]}` : `nodes ${nodes}`;
  const positions = gamePositions(game);
  const searcher = createSearcher(client);
  let cancelled = false;

  async function run() {
    // The first position gone over is the game's last, which needs no
    // search when it is a mate: its progress still comes only after
    // startReview has returned (the caller keeps the run by then).
    await null;
    const analyses = positions.map(() => null);
    // A cleared table of one size and a node budget: the same game gives the
    // same marks every run.
    searcher.command('ucinewgame');
    searcher.command(`setoption name Hash value ${HASH_MB}`);
    searcher.command('setoption name Clear Hash');
    for (const line of NEUTRAL_STYLE) searcher.command(line);
    // From the last position back to the first, the table kept between them:
    // each search then meets what the searches of the game's later positions
    // learnt about its line, so a refutation or a mate the game went on to
    // show is seen from the move that allowed it.
    let done = 0;
    for (let i = positions.length - 1; i >= 0 && !cancelled; i--) {
      if (!positions[i].end) {
        const r = await searcher.search(positions[i].command, go);
        if (cancelled) break;
        analyses[i] = { score: r.score, best: r.best, pv: r.pv, depth: r.depth };
      }
      done++;
      if (onProgress) onProgress(done, positions.length, analyses);
    }
    searcher.close();
    return { analyses, cancelled, review: cancelled ? null : buildReview(game, analyses) };
  }

  const promise = run();
  return {
    promise,
    cancel() {
      cancelled = true;
      searcher.stop();
    },
  };
}
