// A scripted engine for the page's logic under node: it speaks enough UCI
// for the scheduler (position, go, stop, d, isready) and answers a moment
// later, as the worker does. An endless search reports a line every few
// milliseconds until it is stopped.
//
//   const engine = fakeEngine({ best: (position) => 'e2e4' });
//   notes(position) -> the engine's "info string" lines on setting it up
//   engine.conn          send(line), onLine(fn): what the scheduler talks to
//   engine.sent          every line it was sent
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

export function fakeEngine({ best = () => 'e2e4', score = () => 'cp 25', notes = () => [] } = {}) {
  const sent = [];
  let listen = () => {};
  let position = 'position startpos';
  let endless = null; // the timer of a running "go infinite"
  let searching = false;
  const later = (fn, ms = 2) => setTimeout(fn, ms);
  const say = (line) => listen(line);

  function finish(at) {
    searching = false;
    say(`bestmove ${best(at)}`);
  }

  const conn = {
    send(line) {
      sent.push(line);
      if (line.startsWith('position ')) position = line;
      else if (line === 'isready') later(() => say('readyok'), 0);
      else if (line === 'd') {
        const fen = position.startsWith('position fen ') ? position.slice(13).split(' moves ')[0] : START;
        const said = notes(position);
        later(() => {
          for (const note of said) say(`info string ${note}`);
          say(`Fen: ${fen}`);
          say('Key: 0123456789abcdef');
        });
      } else if (line === 'stop' && endless) {
        clearInterval(endless);
        endless = null;
        const at = position;
        later(() => finish(at));
      } else if (line.startsWith('go ')) {
        const at = position;
        searching = true;
        const info = () => say(`info depth 5 score ${score(at)} nodes 1000 pv ${best(at)}`);
        if (/\binfinite\b/.test(line)) {
          endless = setInterval(info, 3);
          // Falls silent after a while, so a test that ends with it running ends.
          const mine = endless;
          setTimeout(() => clearInterval(mine), 600).unref();
        } else
          later(() => {
            info();
            finish(at);
          });
      }
    },
    onLine(fn) {
      listen = fn;
    },
  };
  return {
    conn,
    sent,
    get searching() {
      return searching;
    },
    say, // a line from the engine, for a test to inject
  };
}

export const tick = (ms = 20) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until test() is true, checking every few milliseconds (a second at most).
export async function until(test) {
  for (let i = 0; i < 200 && !test(); i++) await tick(5);
  return test();
}
