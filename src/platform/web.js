// Prelude of the web build's loader: standard input and output for a program
// that blocks.
//
// Standard input is a byte queue in a SharedArrayBuffer. Its layout, shared
// with the page's writer (web/src/input-queue.js):
//   Int32 0: write index into the ring    Int32 1: read index
//   Int32 2: 1 once the writer has closed Int32 3: bumped on every write and
//            the close, the word an idle reader waits on
//   bytes 16..: the ring
// In a Web Worker the page hands the queue over as Module.ostrelQueue. Under
// node a helper thread copies the process's real standard input into one,
// started at the first read, so "bench" runs on one thread.
//
// Standard output goes out a line at a time: posted to the page by the worker
// (Module.print), written straight to file 1 under node.

var ostrelInput = (function () {
  var QUEUE_HEADER = 16;
  var NODE_QUEUE_BYTES = 1 << 20;
  var ctl = null;
  var ring = null;

  function attach(sab) {
    ctl = new Int32Array(sab, 0, 4);
    ring = new Uint8Array(sab, QUEUE_HEADER);
  }

  function isNode() {
    return typeof process == 'object' && typeof process.versions == 'object' &&
      typeof process.versions.node == 'string' && typeof importScripts != 'function';
  }

  // The helper thread: it copies what arrives on file 0 into the queue.
  // It reads as node's own standard input does (a stream on the terminal,
  // the pipe or the file) rather than with blocking reads, so that the
  // engine's exit can stop it at any moment.
  function nodeReaderMain() {
    var fs = require('fs'), net = require('net'), tty = require('tty');
    var sab = require('worker_threads').workerData;
    var ctl = new Int32Array(sab, 0, 4), ring = new Uint8Array(sab, 16), size = ring.length;
    var closed = false;
    function put(b) {
      for (;;) {
        var w = Atomics.load(ctl, 0), r = Atomics.load(ctl, 1);
        if ((w + 1) % size != r) {
          ring[w] = b;
          Atomics.store(ctl, 0, (w + 1) % size);
          return;
        }
        // Full: wake the engine first, which may be asleep on an empty
        // queue since before this chunk began (the chunk's wake-up comes only
        // at its end, and a chunk longer than the ring would never get there).
        Atomics.add(ctl, 3, 1);
        Atomics.notify(ctl, 3);
        Atomics.wait(ctl, 1, r, 20);
      }
    }
    function close() {
      if (closed) return;
      closed = true;
      Atomics.store(ctl, 2, 1);
      Atomics.add(ctl, 3, 1);
      Atomics.notify(ctl, 3);
    }
    var input;
    if (tty.isatty(0)) {
      input = new tty.ReadStream(0);
    } else {
      var stat = fs.fstatSync(0);
      input = stat.isFIFO() || stat.isSocket() ? new net.Socket({ fd: 0, readable: true, writable: false })
                                                : fs.createReadStream(null, { fd: 0 });
    }
    input.on('data', function (chunk) {
      for (var i = 0; i < chunk.length; i++) put(chunk[i]);
      Atomics.add(ctl, 3, 1);
      Atomics.notify(ctl, 3);
    });
    input.on('end', close);
    input.on('error', close);
  }

  function startNodeReader() {
    var sab = new SharedArrayBuffer(QUEUE_HEADER + NODE_QUEUE_BYTES);
    attach(sab);
    var threads = require('worker_threads');
    var reader = new threads.Worker('(' + nodeReaderMain.toString() + ')()', { eval: true, workerData: sab });
    reader.unref();
  }

  function ready() {
    if (ctl === null) {
      if (Module['ostrelQueue']) attach(Module['ostrelQueue']);
      else if (isNode()) startNodeReader();
      else throw new Error('no input queue: give the engine Module.ostrelQueue');
    }
  }

  function waiting() {
    ready();
    return Atomics.load(ctl, 0) != Atomics.load(ctl, 1) || Atomics.load(ctl, 2) == 1;
  }

  // One byte, waiting for it while the queue is empty; null at the end.
  function readByte() {
    ready();
    for (;;) {
      var generation = Atomics.load(ctl, 3);
      var w = Atomics.load(ctl, 0), r = Atomics.load(ctl, 1);
      if (r != w) {
        var b = ring[r];
        Atomics.store(ctl, 1, (r + 1) % ring.length);
        return b;
      }
      if (Atomics.load(ctl, 2) == 1) return null;
      Atomics.wait(ctl, 3, generation);
    }
  }

  return { waiting: waiting, readByte: readByte, isNode: isNode };
})();

Module['ostrelInputWaiting'] = ostrelInput.waiting;
Module['stdin'] = ostrelInput.readByte;
if (ostrelInput.isNode() && !Module['print']) {
  Module['print'] = function (line) {
    require('fs').writeSync(1, line + '\n');
  };
}
