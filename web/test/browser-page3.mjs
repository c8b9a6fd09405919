// The page in chromium: the faults of the scheduler's issue, each as the
// player met it. node web/test/browser-page3.mjs <site> <chromium>
// Prints "ok ..." or "FAIL ..." per check and "page3: N passed, M failed".
import { Chess } from 'chess.js';
import { check } from './checks.mjs';
import { arrows, importPgn, openPage, pageCheck, servedArgs, text, waitFor } from './page-session.mjs';

const { chromium, server } = await servedArgs();
const { origin } = server;

const OPERA =
  '[White "Paul Morphy"]\n[Black "Duke Karl / Count Isouard"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 ' +
  '5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 ' +
  '14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0';

await pageCheck('page3', 'the page test', { chromium, server }, async (chrome) => {
  const { browser } = chrome;
  const page = await openPage(chrome, origin);

  // Fault 1: a second game of the same length replaces the first in the list.
  await importPgn(page, '1. e4 e5 *');
  await importPgn(page, '1. d4 d5 *');
  check(
    (await text(page, '#moves')).includes('d4'),
    `a second game of the same length is listed (${await text(page, '#moves')})`,
  );

  // Fault 2: a FEN tag imported while the analysis runs.
  await page.click('#nav-first');
  await waitFor(page, () => document.getElementById('an-depth').textContent !== '–');
  check(
    await importPgn(page, '[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. Kd2 Kd7 *'),
    'a PGN with a FEN tag imports while the analysis runs',
  );

  // Fault 3: no line, score or arrow from another position.
  await importPgn(page, OPERA);
  await waitFor(page, () => document.getElementById('an-pv').textContent.includes('game is over'));
  check(
    (await text(page, '#an-depth')) === '–' && (await arrows(page)) === 0,
    `at the final mate: no depth, no arrow (${await text(page, '#an-depth')}, ${await arrows(page)} arrows)`,
  );
  await page.click('#nav-prev');
  await waitFor(page, () => document.getElementById('an-depth').textContent !== '–');
  // Just after a key press the line shown must be legal in the position shown.
  const wrong = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
    const [pv, fen] = await page.evaluate(() => [
      document.querySelector('#an-lines .line-moves')?.textContent ?? '',
      document.getElementById('fen-input').value,
    ]);
    const first = pv.split(' ').find((w) => w && !/^\d+\./.test(w));
    if (!/^\d+\./.test(pv) || !first) continue;
    try {
      new Chess(fen).move(first);
    } catch {
      wrong.push(`${first} in ${fen}`);
    }
  }
  check(
    wrong.length === 0,
    `stepping with the keys: every line shown is legal where it is shown (${wrong.join('; ')})`,
  );
  await page.click('#analyse'); // Stop
  // The board takes the arrow off at its next frame: the figures and the
  // board are waited for together, and a line or arrow that stays fails.
  const cleared = await waitFor(
    page,
    () =>
      document.getElementById('an-depth').textContent === '–' &&
      document.getElementById('an-pv').textContent === '' &&
      document.getElementById('an-lines').textContent === '' &&
      document.querySelectorAll('svg.cg-shapes line').length === 0,
  );
  check(
    cleared,
    `after Stop: no line, no depth, no arrow (${await text(page, '#an-depth')}, pv "${await text(page, '#an-pv')}", "${(await text(page, '#an-lines')).slice(0, 40)}", ${await arrows(page)} arrows)`,
  );

  // Fault 8: a click on the review graph leaves the window where it is.
  await page.$eval('#review-budget', (s) => (s.value = 'quick'));
  await page.click('#review-start');
  check(
    await waitFor(page, () => !document.getElementById('review-result').hidden, null, 300000),
    'the Opera game is reviewed',
  );
  const before = await page.evaluate(() => scrollY);
  const graph = await page.$('#eval-graph');
  const box = await graph.boundingBox();
  await page.mouse.click(box.x + box.width * 0.6, box.y + box.height / 2);
  check((await page.evaluate(() => scrollY)) === before, 'a click on the graph does not scroll the window');

  // The same marks on every run: each review starts from a cleared table and searches by nodes.
  const marksOf = () => page.$$eval('#moves .move', (l) => l.map((m) => m.textContent).join(' '));
  const runs = [];
  for (let i = 0; i < 2; i++) {
    await page.$eval('#review-budget', (s) => (s.value = 'normal'));
    await page.click('#review-start');
    // Each mark is checked deeper: a minute or more at normal; the limit is a hang guard.
    const reviewed = await waitFor(
      page,
      () => document.getElementById('review-message').textContent.startsWith('Reviewed'),
      null,
      600000,
    );
    runs.push(reviewed ? `${await marksOf()} | ${await text(page, '#review-summary')}` : `unfinished run ${i + 1}`);
    await page.$eval('#review-message', (m) => (m.textContent = ''));
  }
  check(runs[0] === runs[1], `two reviews of the Opera game give the same marks (${runs[0].slice(0, 90)}…)`);

  // Fault 6: no engine help during a clock game.
  await page.click('#mode-play');
  await page.select('#time-control', 'clock 180000 0');
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  await page.click('#mode-analyse');
  check(
    !(await page.$eval('#panel-play', (p) => p.hidden)) &&
      (await text(page, '#status')).includes('clock game has ended'),
    `Analyse does not open during a clock game (${await text(page, '#status')})`,
  );
  check(await page.$eval('#review-start', (b) => b.disabled), 'nor the review');
  await page.$eval('#move-input', (i) => (i.value = 'e4'));
  await page.click('#move-form button');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2, null, 15000);
  await page.click('#resign');
  await page.click('#resign-confirm');
  await page.click('#mode-analyse');
  check(!(await page.$eval('#panel-analyse', (p) => p.hidden)), 'Analyse opens once the game has ended');
  // Fault 4: an engine that cannot start is said, with what to do.
  const broken = await browser.createBrowserContext();
  const bad = await broken.newPage();
  await bad.setBypassServiceWorker(true);
  await bad.setRequestInterception(true);
  bad.on('request', (r) =>
    r.url().endsWith('/ostrel.js')
      ? r.respond({ status: 200, contentType: 'text/javascript', body: 'throw new Error("broken loader");' })
      : r.continue(),
  );
  await bad.goto(`${origin}/`, { waitUntil: 'load' });
  const said = await waitFor(
    bad,
    () => /Reload the page/.test(document.getElementById('notice').textContent),
    null,
    40000,
  );
  check(
    said && (await text(bad, '#engine-state')) === 'no engine',
    `a broken engine loader: the page says so (${await text(bad, '#notice')})`,
  );
  await broken.close();
});
