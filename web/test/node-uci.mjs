// The web build's conversation test under node: the engine is started as a
// front end starts it, over pipes, and must answer as the Linux build does.
// Usage: node node-uci.mjs <loader.js> [<linux engine>]
// Prints "ok ..." or "FAIL ..." per check and "node-uci: N passed, M failed".
import { spawn } from 'node:child_process';
import { check, summary, tally } from './checks.mjs';

const [loader, linuxEngine] = process.argv.slice(2);

// One engine process, its output as lines, and a way to wait for a line.
function startEngine(command, args) {
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  const waiters = [];
  let partial = '';
  let ended = false;
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => {
    partial += text;
    let nl;
    while ((nl = partial.indexOf('\n')) >= 0) {
      lines.push({ text: partial.slice(0, nl), at: performance.now() });
      partial = partial.slice(nl + 1);
    }
    wake();
  });
  const exited = new Promise((resolve) =>
    child.on('exit', (code) => {
      ended = true;
      wake();
      resolve(code);
    }),
  );
  function wake() {
    for (const w of waiters.splice(0)) w();
  }
  let seen = 0;
  // The next line (from where the last wait stopped) that matches, or null
  // after timeoutMs or at the end of the output.
  async function waitFor(pattern, timeoutMs) {
    const deadline = performance.now() + timeoutMs;
    for (;;) {
      while (seen < lines.length) {
        const line = lines[seen++];
        if (pattern.test(line.text)) return line;
      }
      const left = deadline - performance.now();
      if (ended || left <= 0) return null;
      await new Promise((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, left);
      });
    }
  }
  function send(text) {
    child.stdin.write(text + '\n');
    return performance.now();
  }
  function linesSince(index) {
    return lines.slice(index).map((l) => l.text);
  }
  // The lines from index on, each with the time it arrived.
  function linesAfter(index) {
    return lines.slice(index);
  }
  return { send, waitFor, exited, linesSince, linesAfter, mark: () => seen, child };
}

const web = () => startEngine(process.execPath, ['--no-experimental-fetch', loader]);

// The handshake and the options a front end builds its settings from.
{
  const e = web();
  e.send('uci');
  const first = e.mark();
  const ok = await e.waitFor(/^uciok$/, 10000);
  const options = e.linesSince(first).filter((l) => l.startsWith('option name '));
  // The eleven first, Clear Hash last of them; the options the engine adds follow.
  check(
    ok !== null && options.length >= 11 && options[10] === 'option name Clear Hash type button',
    `uci: uciok after ${options.length} option lines, the eleven first`,
  );
  e.send('isready');
  check((await e.waitFor(/^readyok$/, 5000)) !== null, 'isready: readyok');
  e.send('quit');
  check((await e.exited) === 0, 'quit: the process ends with status 0');
}

// A fixed-depth search must give the Linux build's lines, times aside.
{
  const strip = (l) => l.replace(/ time \d+ /, ' ').replace(/ nps \d+ /, ' ');
  const run = async (e) => {
    e.send('position startpos moves e2e4 e7e5 g1f3 b8c6');
    e.send('go depth 7');
    const from = e.mark();
    const best = await e.waitFor(/^bestmove /, 60000);
    const out = e.linesSince(from).map(strip);
    e.send('quit');
    await e.exited;
    return best ? out : null;
  };
  const webLines = await run(web());
  check(
    webLines !== null && webLines.some((l) => l.startsWith('info depth 7 ')),
    'position and go depth 7: the search reaches depth 7 and names its move',
  );
  if (linuxEngine) {
    const linuxLines = await run(startEngine(linuxEngine, []));
    const same = JSON.stringify(webLines) === JSON.stringify(linuxLines);
    check(same, `go depth 7: the same ${webLines ? webLines.length : 0} lines as the Linux build (times aside)`);
    if (!same)
      console.log(
        `      web:   ${webLines.join('\n      web:   ')}\n      linux: ${linuxLines.join('\n      linux: ')}`,
      );
  }
}

// A refused position is explained, and the engine keeps the one it had.
{
  const e = web();
  e.send('position fen 8/8/8/8/8/8/8/8 w - -');
  check((await e.waitFor(/^info string fen refused: /, 5000)) !== null, 'a FEN without kings: "info string" says why');
  e.send('quit');
  await e.exited;
}

// A clock: two seconds each and no increment; the reply must come well
// inside the time left.
{
  const e = web();
  e.send('position startpos');
  const sent = e.send('go wtime 2000 btime 2000');
  const best = await e.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, 5000);
  const took = best ? best.at - sent : Infinity;
  check(
    best !== null && took < 1000,
    `go wtime 2000 btime 2000: ${best ? best.text : 'no bestmove'} after ${Math.round(took)} ms`,
  );
  e.send('quit');
  await e.exited;
}

// The engine's clock runs at the host's speed: with "movetime 1000" the best
// move comes after 0.5 to 1.3 s of the host's time (a clock at half speed
// takes 1.5 s or more, one at double speed 0.5 s at most), and the time that
// each late "info" line reports is close to the host's time since "go".
{
  const e = web();
  e.send('position startpos');
  e.send('isready');
  await e.waitFor(/^readyok$/, 10000);
  const from = e.mark();
  const sent = e.send('go movetime 1000');
  const best = await e.waitFor(/^bestmove /, 5000);
  const took = best ? best.at - sent : Infinity;
  check(best !== null && took > 500 && took < 1300, `go movetime 1000: the best move after ${Math.round(took)} ms`);
  let worst = null;
  for (const line of e.linesAfter(from)) {
    const m = / time (\d+) /.exec(line.text);
    const host = line.at - sent;
    if (!m || host < 250) continue;
    const ratio = Number(m[1]) / host;
    if (worst === null || Math.abs(1 - ratio) > Math.abs(1 - worst)) worst = ratio;
  }
  check(
    worst !== null && worst > 0.8 && worst < 1.1,
    `go movetime 1000: reported times against the host's: ratio ${worst === null ? 'none after 250 ms' : worst.toFixed(2)}`,
  );
  e.send('quit');
  await e.exited;
}

// Lines ended by CR LF, as Windows front ends write them, and words
// separated by tabs mean what they would with a plain line feed and blanks.
{
  const e = web();
  e.child.stdin.write('uci\r\nisready\r\nposition startpos moves e2e4\te7e5\r\nd\r\n');
  check((await e.waitFor(/^readyok$/, 10000)) !== null, 'uci and isready ended by CR LF: readyok');
  const fen = await e.waitFor(/^Fen: /, 5000);
  check(
    fen !== null && fen.text === 'Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -',
    `moves separated by a tab: ${fen ? fen.text : 'no board'}`,
  );
  e.send('quit');
  await e.exited;
}

// The end of input while a search runs stops it as "stop" would: the best
// move is still given, then the engine ends with status 0.
for (const go of ['go infinite', 'go depth 30']) {
  const e = web();
  e.send('position startpos');
  e.send(go);
  await e.waitFor(/^info depth 2 /, 5000);
  await new Promise((r) => setTimeout(r, 300));
  e.child.stdin.end();
  const best = await e.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, 5000);
  const code = await Promise.race([e.exited, new Promise((r) => setTimeout(() => r('hung'), 5000))]);
  if (code === 'hung') e.child.kill('SIGKILL');
  check(
    best !== null && code === 0,
    `end of input during ${go}: ${best ? best.text : 'no best move'}, ${code === 'hung' ? 'still running 5 s later' : 'exit status ' + code}`,
  );
}

// "isready" and "stop" reach a running infinite search.
{
  const e = web();
  e.send('position startpos');
  e.send('go infinite');
  await new Promise((r) => setTimeout(r, 700));
  const asked = e.send('isready');
  const ready = await e.waitFor(/^readyok$/, 2000);
  check(
    ready !== null && ready.at - asked < 500,
    `isready during go infinite: readyok after ${ready ? Math.round(ready.at - asked) : '-'} ms`,
  );
  const early = await e.waitFor(/^bestmove /, 300);
  check(early === null, 'go infinite: no best move before stop');
  const stopped = e.send('stop');
  const best = await e.waitFor(/^bestmove [a-h][1-8][a-h][1-8]/, 2000);
  check(
    best !== null && best.at - stopped < 500,
    `stop during go infinite: ${best ? best.text : 'no bestmove'} after ${best ? Math.round(best.at - stopped) : '-'} ms`,
  );
  e.child.stdin.end();
  check((await e.exited) === 0, 'end of input: the engine exits with status 0');
}

summary('node-uci');
process.exit(tally.failed === 0 ? 0 : 1);
