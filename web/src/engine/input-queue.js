// The page's end of the engine's standard input: a byte queue in a
// SharedArrayBuffer that the engine, blocked in its Web Worker, reads with
// Atomics.wait. The layout is the one the engine's loader prelude reads
// (src/platform/web.js):
//   Int32 0: write index into the ring    Int32 1: read index
//   Int32 2: 1 once the writer has closed Int32 3: bumped on every write and
//            the close, the word an idle reader waits on
//   bytes 16..: the ring
const HEADER = 16;

export class InputQueue {
  constructor(bytes = 1 << 16) {
    this.buffer = new SharedArrayBuffer(HEADER + bytes);
    this.ctl = new Int32Array(this.buffer, 0, 4);
    this.ring = new Uint8Array(this.buffer, HEADER);
    this.backlog = []; // bytes that found the ring full, sent when it drains
    this.encoder = new TextEncoder();
  }

  // Queues one line; a full ring (a long move list sent while the engine is
  // searching) keeps the rest back and retries, since the page must not block.
  writeLine(line) {
    for (const b of this.encoder.encode(line + '\n')) this.backlog.push(b);
    this.flush();
  }

  flush() {
    const size = this.ring.length;
    let w = Atomics.load(this.ctl, 0);
    const r = Atomics.load(this.ctl, 1);
    let n = 0;
    while (n < this.backlog.length && (w + 1) % size !== r) {
      this.ring[w] = this.backlog[n++];
      w = (w + 1) % size;
    }
    this.backlog.splice(0, n);
    Atomics.store(this.ctl, 0, w);
    Atomics.add(this.ctl, 3, 1);
    Atomics.notify(this.ctl, 3);
    if (this.backlog.length > 0 && !this.retry) {
      this.retry = setTimeout(() => {
        this.retry = null;
        this.flush();
      }, 10);
    }
  }
}
