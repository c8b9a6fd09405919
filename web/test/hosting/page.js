// A stand-in for the page in the hosting test: it starts the engine the way
// the page does (startHosting, openEngine, Engine) and leaves what it has in
// window.ostrelTest for the test to drive.
import { Engine } from '../../src/engine/engine.js';
import { openEngine, startHosting } from '../../src/engine/hosting.js';

const show = (text) => (document.getElementById('status').textContent = text);
sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') ?? 0) + 1));
const hosting = await startHosting({ onStatus: show });
const engine = new Engine({ transport: openEngine(hosting.mode) });
const test = { mode: hosting.mode, note: hosting.note, engine, lines: [], ready: false };
window.ostrelTest = test;
engine.onLine((line) => test.lines.push(line));
engine.send('uci');
await engine.ready();
test.ready = true;
show(hosting.note);
