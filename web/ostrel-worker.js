// The engine's worker, in a browser's Web Worker or a node worker thread,
// for the page and for the npm package alike. It runs the WebAssembly engine
// (the loader ostrel.js and a compiled ostrel.wasm) in one of two ways:
//   shared:   the engine's own command loop, blocked on a byte queue in
//             shared memory that the other side fills (src/platform/web.js);
//             "stop", "ponderhit" and "isready" reach a running search;
//   messages: for a page without shared memory: the command loop never runs;
//             each command line comes as a message and is carried out whole
//             (a search to its own limits) before the next one is read.
// In:  { start: { mode, queue, wasm, loader } } once, where wasm is a
//      WebAssembly.Module and queue the shared queue (shared mode only);
//      then, in message mode, { line } per command.
// Out: { started } when the engine is ready for input, { line } per line it
//      prints, { error }, and { exit: status } when it ends.
(function () {
  'use strict';
  var inNode = typeof importScripts !== 'function';
  var port = inNode ? require('worker_threads').parentPort : self;
  var engine = null;

  function post(message) {
    port.postMessage(message);
  }

  function start(options) {
    var messages = options.mode === 'messages';
    var Module = {
      arguments: [],
      noInitialRun: messages,
      print: function (line) {
        post({ line: line });
      },
      printErr: function (line) {
        post({ error: line });
      },
      onExit: function (status) {
        post({ exit: status });
      },
      onAbort: function (what) {
        post({ error: String(what) });
      },
      // The module is compiled once by the other side, so a fresh worker
      // (message mode ends one to stop a search) starts without compiling.
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(options.wasm, imports).then(
          function (instance) {
            // A task later: the browser ends its record of loading ostrel.js
            // on this thread, which the engine's blocking command loop (shared
            // mode) would otherwise hold open until the page goes away.
            setTimeout(function () {
              receive(instance, options.wasm);
            }, 0);
          },
          function (e) {
            post({ error: 'the engine did not start: ' + e });
          },
        );
        return {};
      },
      onRuntimeInitialized: function () {
        if (messages) Module._OstrelMessageStart();
        post({ started: true });
      },
    };
    if (!messages) Module.ostrelQueue = options.queue;
    engine = Module;
    if (inNode) {
      // The loader is a plain script that expects Module among its globals.
      var fs = require('fs'),
        path = require('path');
      var run = new Function('Module', 'require', '__filename', '__dirname', fs.readFileSync(options.loader, 'utf8'));
      run(Module, require, options.loader, path.dirname(options.loader));
    } else {
      self.Module = Module;
      importScripts(options.loader);
    }
  }

  function receive(data) {
    if (data.start) start(data.start);
    else if (data.line !== undefined && engine) engine.ccall('OstrelMessageCommand', null, ['string'], [data.line]);
  }

  if (inNode) port.on('message', receive);
  else
    self.onmessage = function (event) {
      receive(event.data);
    };
})();
