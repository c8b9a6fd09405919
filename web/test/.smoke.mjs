import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';
const server = spawn(process.execPath, ['/work/wt/16-page/web/serve.mjs', '/work/wt/16-page/build-web/site', '8917'], { stdio: 'ignore' });
await new Promise(r => setTimeout(r, 500));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--headless'] });
const page = await browser.newPage();
page.on('console', m => console.log('console', m.type(), m.text()));
page.on('pageerror', e => console.log('pageerror', e.message));
await page.setViewport({ width: 1280, height: 800 });
await page.goto('http://127.0.0.1:8917/');
await page.waitForFunction(() => document.getElementById('engine-state').textContent === 'engine ready', { timeout: 20000 }).catch(e => console.log('not ready'));
const steps = process.argv.slice(2);
for (const s of steps) { console.log('eval', s, await page.evaluate(s).catch(e => 'ERR ' + e.message)); }
await page.screenshot({ path: '/tmp/16/smoke.png' });
await browser.close(); server.kill();
