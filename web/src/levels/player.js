// A level playing moves through the engine.
//
//   const player = createLevelPlayer(client, { level: 4, seed: 17, personality: 'aggressive',
//                                              limit: 'movetime 2000' });
//   await player.newGame();                       // options of the personality, fresh tables
//   const { move, candidates, careless } = await player.chooseMove(
//     { startFen?: FEN, moves: ['e2e4', ...] });  // move in UCI, null when there is none
//   player.close();
//
// client: send(line) and onLine(callback); nothing else may search with it
// while chooseMove runs. The candidates come from repeated searches at the
// level's node budget, each excluding the moves already found (searchmoves),
// so the engine ranks its top few moves as it would rank its best one.
// Levels 1-8 search by node counts, so they play alike on a fast and a slow
// device; `limit` (optional, for full strength on the clock) replaces the
// node budget of every search with other "go" limits, e.g. 'movetime 2000'
// or 'wtime 60000 btime 60000'.
import { Chess, DEFAULT_POSITION } from 'chess.js';
import { createSearcher } from '../uci-search.js';
import { OPENING, levelByNumber, makeRng, pickMove } from './levels.js';
import { personalityCommands } from './personality.js';

function legalUci(chess) {
  return chess.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion ?? ''));
}

export function createLevelPlayer(client, { level = 9, seed = Date.now(), personality = 'balanced', limit = null } = {}) {
  const lv = typeof level === 'object' ? level : levelByNumber(level);
  const rng = makeRng(seed);
  const searcher = createSearcher(client);

  async function candidatesOf(command, legal, nodes, count) {
    const found = [];
    let left = legal.slice();
    let budget = limit ?? `nodes ${nodes}`;
    while (found.length < count && left.length > 0) {
      const only = found.length === 0 ? '' : ` searchmoves ${left.join(' ')}`;
      const r = await searcher.search(command, `${budget}${only}`);
      // The runners-up get the nodes the first search used, so a time limit
      // is spent once, not once per candidate.
      if (found.length === 0 && limit && r.nodes > 0) budget = `nodes ${r.nodes}`;
      if (!r.best || !left.includes(r.best)) break;
      found.push({ move: r.best, score: r.score ?? { cp: 0 }, pv: r.pv });
      left = left.filter((m) => m !== r.best);
    }
    return found;
  }

  return {
    level: lv,
    async newGame() {
      searcher.command('ucinewgame');
      for (const line of personalityCommands(personality)) searcher.command(line);
    },
    async chooseMove(game) {
      const start = game.startFen ?? DEFAULT_POSITION;
      const chess = new Chess(start);
      for (const uci of game.moves)
        chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      const legal = legalUci(chess);
      if (legal.length === 0) return { move: null, candidates: [], careless: false };
      const base = game.startFen ? `position fen ${start}` : 'position startpos';
      const command = game.moves.length ? `${base} moves ${game.moves.join(' ')}` : base;
      const ply = game.moves.length;
      const careless = lv.careless > 0 && rng() < lv.careless;
      const nodes = careless ? lv.carelessNodes : lv.nodes;
      const count = ply < OPENING.plies ? Math.max(lv.candidates, OPENING.candidates) : lv.candidates;
      const candidates = await candidatesOf(command, legal, Math.max(1, nodes), count);
      const pick = pickMove(candidates, lv, rng, ply);
      return { move: pick ? pick.move : legal[0], candidates, careless, why: pick ? pick.why : 'fallback' };
    },
    close() {
      searcher.close();
    },
  };
}
