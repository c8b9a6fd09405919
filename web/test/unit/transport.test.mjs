// The engine's channel without shared memory: a "stop" ends the worker and
// the best move is rebuilt from the reports, the best line's, never the
// last line's when several are asked for.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startTransport } from '../../src/engine/transport.js';

// A worker that starts at once and answers "go" with the given info lines;
// it never ends its search by itself.
function fakeWorker(reports) {
  const worker = {
    postMessage(data) {
      if (data.start) queueMicrotask(() => worker.onmessage({ started: true }));
      else if (data.line.startsWith('go')) for (const line of reports) worker.onmessage({ line });
    },
    terminate() {},
  };
  return worker;
}

async function stopped(reports) {
  const lines = [];
  const transport = startTransport({
    mode: 'messages',
    spawn: () => fakeWorker(reports),
    onLine: (line) => lines.push(line),
  });
  await transport.started;
  transport.send('position startpos');
  transport.send('go infinite');
  transport.send('stop');
  return lines.filter((l) => l.startsWith('bestmove'));
}

const THREE_LINES = [
  'info depth 9 multipv 1 score cp 30 nodes 900 pv e2e4 e7e5',
  'info depth 9 multipv 2 score cp 20 nodes 900 pv d2d4 d7d5',
  'info depth 9 multipv 3 score cp 10 nodes 900 pv g1f3 g8f6',
];
for (const [what, reports, best] of [
  ['three lines: the multipv 1 line', THREE_LINES, 'bestmove e2e4 ponder e7e5'],
  ['one line, no multipv', ['info depth 5 score cp 3 nodes 90 pv c2c4 e7e5'], 'bestmove c2c4 ponder e7e5'],
  [
    'a deeper best line, then a shallower third',
    [...THREE_LINES, 'info depth 10 multipv 1 score cp 25 nodes 2000 pv d2d4 g8f6', THREE_LINES[2]],
    'bestmove d2d4 ponder g8f6',
  ],
])
  test(`a stop in message mode answers with ${what}`, async () => assert.deepEqual(await stopped(reports), [best]));
