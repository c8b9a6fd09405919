// The engine's Web Worker: the WebAssembly engine runs here as a blocking
// program. Its standard input is the shared queue the page writes; each line
// it prints is posted to the page.
self.onmessage = (event) => {
  const { queue, loader } = event.data;
  self.Module = {
    ostrelQueue: queue,
    arguments: [],
    print: (line) => self.postMessage({ line }),
    printErr: (line) => self.postMessage({ error: line }),
    onExit: (code) => self.postMessage({ exit: code }),
    onAbort: (what) => self.postMessage({ error: String(what) }),
  };
  importScripts(loader);
};
