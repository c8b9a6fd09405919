// The servers a test starts end with the test, on every path: its normal
// end, an exception, the stage's timeout (SIGTERM), Ctrl-C, even a kill the
// test cannot see. A server left behind would keep the port, and an output
// it inherited would hold the stage's "| tee" open and hang the whole run.
//
//   startChild(command, args) -> the child process, its output as pipes. It
//       runs under a small shell that ends it once this process's end of
//       its input closes, which the system does when this process ends,
//       however it ends.
//   endChild(child)           ends it now.
//   freePort()                a port nobody listens on, for a server that
//                             cannot be asked for port 0 and tell which.
//   answers(origin, ms)       true once an HTTP request there is answered.
import { spawn } from 'node:child_process';
import { createServer, get } from 'node:http';

const children = new Set();

export function startChild(command, args) {
  // The command in the background; a watcher waits for the end of input and
  // ends it. When the command ends by itself, so does the shell. (A job in
  // the background reads /dev/null unless told otherwise: the input is kept
  // as descriptor 3 for the watcher.)
  const script = 'exec 3<&0; "$@" </dev/null & pid=$!; { cat <&3 >/dev/null; kill "$pid" 2>/dev/null; } & wait "$pid"';
  const child = spawn('sh', ['-c', script, 'sh', command, ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  children.add(child);
  child.on('exit', () => children.delete(child));
  child.stdin.on('error', () => {});
  // Read whether or not the test listens: a server that logs each request
  // must never stall on a full pipe.
  child.stdout.resume();
  child.stderr.resume();
  return child;
}

export function endChild(child) {
  child.stdin.end();
  children.delete(child);
}

const endAll = () => {
  for (const child of children) child.stdin.destroy();
};
process.on('exit', endAll);
// A signal's default would end the process without its 'exit' handlers.
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => {
    console.log(`FAIL  ended by ${signal}`);
    process.exit(1);
  });
}

export function freePort() {
  return new Promise((ok, fail) => {
    const probe = createServer();
    probe.on('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => ok(port));
    });
  });
}

export async function answers(origin, ms) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const ok = await new Promise((done) => {
      const req = get(origin, (res) => {
        res.resume();
        done(true);
      });
      req.on('error', () => done(false));
      req.setTimeout(1000, () => req.destroy());
    });
    if (ok) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}
