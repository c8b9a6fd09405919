// Run from a scratch project where the packed ostrel is installed: the
// package's API under node against the native engine.
// Usage: node node-api.mjs <native engine>
// Prints "ok ..." or "FAIL ..." per check and the counts as "node-api: N M".
import { spawn } from 'node:child_process';
import { createEngine } from 'ostrel';

const [native] = process.argv.slice(2);
let passed = 0;
let failed = 0;
const check = (ok, what) => {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${what}`);
};

const POSITIONS = [
  ['startpos', 9],
  ['r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -', 9],
  ['r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -', 7],
  ['6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -', 6], // a mate in one
  ['8/8/1p3k2/p1p2p2/P1P2P2/1P3K2/8/8 w - -', 12],
];

// The native engine's answer to the same commands, in one process as the
// package's engine gets them: the best move and the last score. Each search
// is sent after the last one's best move (a line sent during a search is
// dropped).
function nativeAnswers() {
  return new Promise((resolve) => {
    const child = spawn(native, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    const answers = [];
    let last = null;
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      let nl;
      while ((nl = text.indexOf('\n')) >= 0) {
        const line = text.slice(0, nl);
        text = text.slice(nl + 1);
        if (/^info .* pv /.test(line)) last = line;
        if (line.startsWith('bestmove')) {
          const score = / score (cp|mate) (-?\d+)/.exec(last);
          answers.push({ bestmove: line.split(' ')[1], score: { [score[1]]: Number(score[2]) } });
          last = null;
          if (answers.length < POSITIONS.length) ask(answers.length);
          else child.stdin.end('quit\n');
        }
      }
    });
    child.on('exit', () => resolve(answers));
    const ask = (i) => {
      const [fen, depth] = POSITIONS[i];
      child.stdin.write(`${fen === 'startpos' ? 'position startpos' : `position fen ${fen}`}\ngo depth ${depth}\n`);
    };
    ask(0);
  });
}

const expected = await nativeAnswers();

for (const mode of ['shared', 'messages']) {
  // A UCI conversation.
  const engine = await createEngine({ mode });
  check(engine.mode === mode, `${mode}: createEngine gives a ${engine.mode} engine`);
  const lines = [];
  engine.onLine((l) => lines.push(l));
  const waitFor = (pattern, ms = 10000) =>
    new Promise((resolve) => {
      const t0 = Date.now();
      const poll = setInterval(() => {
        const hit = lines.find((l) => pattern.test(l));
        if (hit || Date.now() - t0 > ms) {
          clearInterval(poll);
          resolve(hit ?? null);
        }
      }, 5);
    });
  engine.send('uci');
  const uciok = await waitFor(/^uciok$/);
  // The eleven options first, Clear Hash last of them; the engine's additions follow.
  const options = lines.filter((l) => l.startsWith('option name '));
  check(
    uciok &&
      lines[0] === 'id name Ostrel ' + lines[0].split(' ').pop() &&
      options.length >= 11 &&
      options[10] === 'option name Clear Hash type button',
    `${mode}: uci gives its name, the 11 options first and uciok`,
  );
  engine.send('setoption name Hash value 32');
  engine.send('isready');
  check(await waitFor(/^readyok$/), `${mode}: setoption, then isready gives readyok`);

  // A search stopped: the best move comes, and the engine goes on.
  lines.length = 0;
  engine.send('position startpos moves d2d4');
  engine.send('go infinite');
  await new Promise((r) => setTimeout(r, 500));
  engine.send('isready');
  // An infinite search never ends of itself: an answer at all is the engine
  // reading its input while it searches (10 s is only the wait's end).
  const ready = await waitFor(/^readyok$/, 10000);
  const early = lines.some((l) => l.startsWith('bestmove'));
  const t = Date.now();
  engine.send('stop');
  const best = await waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, 10000);
  check(ready && !early && best, `${mode}: isready and stop during go infinite: ${best} after ${Date.now() - t} ms`);

  // analyse against the native engine, the same positions in the same order
  // from a fresh engine.
  engine.terminate();
  const fresh = await createEngine({ mode });
  for (const [i, [fen, depth]] of POSITIONS.entries()) {
    const r = await fresh.analyse(fen, { depth });
    const want = expected[i];
    check(
      r.bestmove === want.bestmove && JSON.stringify(r.score) === JSON.stringify(want.score) && r.depth === depth,
      `${mode}: analyse depth ${depth} of ${fen.slice(0, 24)}...: ${r.bestmove} ${JSON.stringify(r.score)} ` +
        `(native ${want.bestmove} ${JSON.stringify(want.score)})`,
    );
  }
  const timed = await fresh.analyse('startpos', { movetime: 300 });
  const counted = await fresh.analyse('startpos', { nodes: 20000 });
  check(
    /^[a-h][1-8]/.test(timed.bestmove) && counted.nodes <= 20000 + 4096,
    `${mode}: analyse by movetime (${timed.bestmove}) and by nodes (${counted.nodes} nodes reported)`,
  );
  // With three lines the result is the best one's, reported as multipv 1.
  fresh.send('setoption name MultiPV value 3');
  const three = await fresh.analyse('startpos', { depth: 8 });
  check(
    three.pv[0] === three.bestmove && / multipv 1 /.test(three.info),
    `${mode}: analyse with MultiPV 3 gives the best line (${three.bestmove}; ${three.info})`,
  );
  fresh.send('quit');
}

console.log(`node-api: ${passed} ${failed}`);
process.exit(failed === 0 ? 0 : 1);
