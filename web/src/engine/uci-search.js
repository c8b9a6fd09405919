// One search at a time over a UCI conversation, for the review. Works with any client that has send(line) and onLine(callback)
// (the page's engine in its worker, or an engine process under node).
//
//   const searcher = createSearcher(client);
//   const r = await searcher.search('position startpos moves e2e4', 'nodes 20000');
//   // r = { best: 'e7e5', ponder: 'g1f3' | null, score: { cp } | { mate } | null,
//   //       pv: ['e7e5', ...], depth, nodes }   -- score from the side to move
//   searcher.command('setoption name OwnAttack value 150');  // sent between searches
//   searcher.stop();   // ends the running search early; its promise still resolves
//   searcher.close();  // stops listening to the client
//
// A running search reads only "stop", "isready" and "quit", so every other
// line waits here until the search's best move has come.
import { parseInfo as parseScoredInfo } from './uci-info.js';

// The fields of one "info ... score ... pv ..." line, or null for other lines.
export function parseInfo(line) {
  const info = parseScoredInfo(line);
  return info?.score ? info : null;
}

export function createSearcher(client) {
  const queue = []; // { line } or { position, goArgs, resolve }
  let running = null;
  let last = null; // the last scored info line of the running search
  let nodes = 0;

  const unsubscribe = client.onLine((line) => {
    if (!running) return;
    if (line.startsWith('info ')) {
      const info = parseInfo(line);
      if (info) last = info;
      const n = /\bnodes (\d+)/.exec(line);
      if (n) nodes = Number(n[1]);
      if (info && running.onInfo) running.onInfo(info);
    } else if (line.startsWith('bestmove')) {
      const words = line.trim().split(/\s+/);
      const best = words[1] && words[1] !== '0000' && words[1] !== '(none)' ? words[1] : null;
      const ponder = words[2] === 'ponder' ? words[3] : null;
      // The last line printed names the best move's line; when a stopped
      // iteration left another move's line last, keep the score but not its line.
      const own = last && last.pv && last.pv[0] === best;
      const result = {
        best,
        ponder,
        score: last ? last.score : null,
        pv: own ? last.pv : best ? [best] : [],
        depth: last ? last.depth : 0,
        nodes,
      };
      const done = running;
      running = null;
      done.resolve(result);
      drain();
    }
  });

  function drain() {
    while (!running && queue.length > 0) {
      const item = queue.shift();
      if (item.line !== undefined) {
        client.send(item.line);
        continue;
      }
      running = item;
      last = null;
      nodes = 0;
      client.send(item.position);
      client.send(`go ${item.goArgs}`);
    }
  }

  return {
    search(position, goArgs, { onInfo } = {}) {
      return new Promise((resolve) => {
        queue.push({ position, goArgs, resolve, onInfo });
        drain();
      });
    },
    command(line) {
      queue.push({ line });
      drain();
    },
    stop() {
      if (running) client.send('stop');
    },
    close() {
      if (typeof unsubscribe === 'function') unsubscribe();
    },
  };
}
