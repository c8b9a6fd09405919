// The page's layout as a player sees it, in Debian's chromium: screenshots
// at 1280×800, 390×844 (a phone upright) and 844×390 (on its side) of a game
// that has just ended, and the measurements behind what looked wrong: the
// end banner readable and on screen without scrolling, the level menu's
// choices not cut, the board centred on a phone and its header buttons big
// enough to touch, and the dead page hidden when it is opened from a file.
// Usage: node layout.mjs <site folder> <chromium> <folder for the screenshots>
// Prints "ok ..." or "FAIL ..." per check and "layout: N passed, M failed".
import { join, resolve } from 'node:path';
import { check, finish } from './checks.mjs';
import { fenGameStarted, launchChromium, QUIET, serveSite } from './page-session.mjs';

const [siteArg, chromium, shotsArg] = process.argv.slice(2);
const site = resolve(siteArg);
const shots = resolve(shotsArg);
const MATE_IN_ONE = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1';
const TOUCH = 40; // px: the smallest button a finger hits reliably
const TARGET = 44; // px: the touch target lichess and the platforms' guides give a button
const CONTRAST = 4.5; // the contrast text needs to be read easily (WCAG AA)

const serve = () => serveSite(site);

const waitFor = (page, fn, arg) =>
  page.waitForFunction(fn, { timeout: 20000 }, arg).then(
    () => true,
    () => false,
  );

// Contrast of an element's text against its own background (WCAG's ratio).
const contrastOf = (page, selector) =>
  page.$$eval(selector, (els) =>
    els.map((el) => {
      const style = getComputedStyle(el);
      const lum = (css) => {
        const [r, g, b] = css
          .match(/[\d.]+/g)
          .slice(0, 3)
          .map((v) => {
            const c = Number(v) / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
          });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const [a, b] = [lum(style.color), lum(style.backgroundColor)].sort((x, y) => y - x);
      return { text: el.textContent, ratio: (a + 0.05) / (b + 0.05) };
    }),
  );

// Each choice of a select whose text is wider than the select shows it.
const cutChoices = (page, selector) =>
  page.$eval(selector, (select) => {
    const style = getComputedStyle(select);
    const probe = document.createElement('span');
    probe.style.font = style.font;
    probe.style.whiteSpace = 'pre';
    probe.style.position = 'absolute';
    document.body.append(probe);
    const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20; // the arrow
    const cut = [...select.options]
      .filter((o) => {
        probe.textContent = o.textContent;
        return probe.getBoundingClientRect().width > room;
      })
      .map((o) => o.textContent);
    probe.remove();
    return { cut, count: select.options.length };
  });

async function endedGame(page, origin, size, name) {
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  await waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready');
  await page.click('#mode-play');
  await page.select('#start-from', 'fen');
  await page.$eval('#start-fen', (i) => (i.value = ''));
  await page.type('#start-fen', MATE_IN_ONE);
  const levels = await cutChoices(page, '#level');
  const styles = await cutChoices(page, '#personality');
  check(
    levels.count > 0 && levels.cut.length === 0,
    `${name}: every level's name fits its menu (cut: ${levels.cut.join(', ') || 'none'})`,
  );
  check(
    styles.count > 0 && styles.cut.length === 0,
    `${name}: every style's name fits its menu (cut: ${styles.cut.join(', ') || 'none'})`,
  );
  await page.screenshot({ path: join(shots, `layout-${size.width}x${size.height}-start.png`) });
  await page.click('#new-game');
  await fenGameStarted(page, MATE_IN_ONE);
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  await page.$eval('#move-input', (i) => (i.value = ''));
  await page.type('#move-input', 'Ra8');
  await page.keyboard.press('Enter');
  const ended = await waitFor(page, () => !document.getElementById('result').hidden);
  await page.evaluate(() => window.scrollTo(0, 0));
  await new Promise((r) => setTimeout(r, 400)); // the board's last animation
  await page.screenshot({ path: join(shots, `layout-${size.width}x${size.height}-end.png`) });
  return ended;
}

const settle = (ms = 400) => new Promise((r) => setTimeout(r, ms));
// Where an element is, in the window: { top, bottom, height } (the window's height as height).
const placeOf = (page, selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { top: Math.round(r.top), bottom: Math.round(r.bottom), height: innerHeight };
  });
const scrollSideDown = (page) => page.$eval('#side-column', (s) => (s.scrollTop = s.scrollHeight));

// A phone on its side: the status line whole in the window in Analyse and in
// the editor, and the side column shown from its top for a panel just
// opened (the editor's first field) and after a new game (the moves).
async function onItsSide(page, name) {
  await page.click('#mode-analyse');
  await settle();
  const analysing = await placeOf(page, '#status');
  await page.click('#mode-settings');
  await scrollSideDown(page);
  await page.click('#mode-editor');
  await settle(800);
  const editing = await placeOf(page, '#status');
  const turn = await placeOf(page, '#ed-turn');
  const side = await placeOf(page, '#side-column');
  await page.screenshot({ path: join(shots, 'layout-844x390-editor.png') });
  check(
    analysing.bottom <= analysing.height && editing.bottom <= editing.height,
    `${name}: the status line is whole in the window (bottom at ${analysing.bottom} in Analyse, ${editing.bottom} in the editor, of ${editing.height})`,
  );
  check(
    turn.top >= side.top && turn.bottom <= side.bottom,
    `${name}: the editor opens with its side to move in view (at ${turn.top}-${turn.bottom}, the column ${side.top}-${side.bottom})`,
  );
  await page.click('#mode-play');
  await page.select('#start-from', 'start');
  await scrollSideDown(page);
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.');
  const moves = await placeOf(page, '#moves');
  check(
    moves.top >= side.top && moves.bottom <= side.bottom,
    `${name}: after New game the move list is in view (at ${moves.top}-${moves.bottom}, the column ${side.top}-${side.bottom})`,
  );
}

// A phone upright: the engine's lines and the review's graph right under
// the board, above the moves.
async function upright(page, name) {
  await page.click('#mode-analyse');
  await settle();
  const [lines, moves] = [await placeOf(page, '#an-lines'), await placeOf(page, '#moves')];
  check(
    lines.top < moves.top,
    `${name}: the engine's lines come before the moves (at ${lines.top}, the moves at ${moves.top})`,
  );
  await page.$eval('#pgn-in', (t) => (t.value = '1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 *'));
  await page.click('#import-pgn');
  await page.select('#review-budget', 'quick');
  await page.click('#review-start');
  const reviewed = await waitFor(page, () => !document.getElementById('review-result').hidden);
  const [graph, list] = [await placeOf(page, '#eval-graph'), await placeOf(page, '#moves')];
  check(
    reviewed && graph.top < list.top,
    `${name}: the review's graph comes before the moves (at ${graph.top}, the moves at ${list.top})`,
  );
}

let chrome = null,
  browser = null,
  server = null;
try {
  server = await serve();
  chrome = await launchChromium(chromium, [...QUIET, '--hide-scrollbars']);
  browser = chrome.browser;
  const sizes = [
    { width: 1280, height: 800, name: 'desktop 1280×800' },
    { width: 390, height: 844, name: 'phone 390×844', isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
    {
      width: 844,
      height: 390,
      name: 'phone on its side 844×390',
      isMobile: true,
      hasTouch: true,
      deviceScaleFactor: 2,
    },
  ];
  for (const { name, ...size } of sizes) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(size);
    const ended = await endedGame(page, server.origin, size, name);
    check(ended, `${name}: the game ends with the banner`);
    const buttons = await contrastOf(page, '#result button');
    check(
      buttons.length > 0 && buttons.every((b) => b.ratio >= CONTRAST),
      `${name}: the banner's buttons are readable (contrast ${buttons.map((b) => b.ratio.toFixed(1)).join(', ')}; at least ${CONTRAST})`,
    );
    if (size.width === 1280) {
      const box = await page.$eval('#result', (r) => ({
        bottom: r.getBoundingClientRect().bottom,
        height: innerHeight,
        y: scrollY,
      }));
      check(
        box.y === 0 && box.bottom <= box.height,
        `${name}: the end banner is on screen without scrolling (its bottom at ${Math.round(box.bottom)} of ${box.height} px)`,
      );
    }
    if (size.width === 390) {
      const gaps = await page.$eval('#board', (b) => {
        const r = b.getBoundingClientRect();
        return { left: r.left, right: document.documentElement.clientWidth - r.right };
      });
      check(
        Math.abs(gaps.left - gaps.right) <= 2,
        `${name}: the board is centred (${Math.round(gaps.left)} px left, ${Math.round(gaps.right)} px right)`,
      );
      const small = await page.$$eval('header button', (bs) =>
        bs.map((b) => ({ text: b.textContent, h: b.getBoundingClientRect().height })).filter((b) => b.h > 0),
      );
      check(
        small.length > 0 && small.every((b) => b.h >= TOUCH),
        `${name}: the header's buttons are at least ${TOUCH} px high (${small.map((b) => `${b.text} ${Math.round(b.h)}`).join(', ')})`,
      );
    }
    const sound = await placeOf(page, '#sound');
    check(
      sound.bottom - sound.top >= TARGET,
      `${name}: the Sound button is at least ${TARGET} px high (${sound.bottom - sound.top})`,
    );
    if (size.width === 844) await onItsSide(page, name);
    if (size.width === 390) await upright(page, name);
    await context.close();
  }

  // A file of three games: the list to choose from, and the game chosen.
  {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    await waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready');
    await page.click('#mode-analyse');
    await page.$eval(
      '#pgn-in',
      (t) =>
        (t.value =
          '[White "Anna"]\n[Black "Ben"]\n\n1. e4 e5 1-0\n\n' +
          '[White "Cleo"]\n\n1. d4 *\n\n[White "Dora"]\n[Black "Emil"]\n\n1. c4 c5 2. Nc3 0-1\n'),
    );
    await page.click('#import-pgn');
    await waitFor(page, () => !document.getElementById('pgn-games').hidden);
    const listed = await page.$eval('#pgn-games', (s) => ({
      hidden: s.hidden,
      names: [...s.options].map((o) => o.text),
    }));
    check(
      !listed.hidden && listed.names.length === 3,
      `a file of three games offers them: ${listed.names.join(' / ')}`,
    );
    await page.select('#pgn-games', '2');
    const third = await waitFor(page, () => document.getElementById('pgn-message').textContent.includes('game 3 of 3'));
    const said = await page.$eval('#pgn-message', (m) => m.textContent);
    check(third && said.includes('Dora – Emil'), `picking the third imports it: ${said}`);
    await page.screenshot({ path: join(shots, 'layout-games-of-a-file.png') });
    await context.close();
  }

  // Opened from a file: the message, and none of the page that cannot work.
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`file://${join(site, 'index.html')}`, { waitUntil: 'load' });
  await page.screenshot({ path: join(shots, 'layout-from-file.png') });
  const fromFile = await page.evaluate(() => ({
    message: !document.getElementById('no-script').hidden,
    header: document.getElementById('engine-state').textContent,
    dead: ['main', 'header nav', '#sound', '#engine-state'].filter(
      (s) => document.querySelector(s).getClientRects().length > 0,
    ),
  }));
  check(
    fromFile.message && fromFile.dead.length === 0 && fromFile.header === 'no engine',
    `opened from a file: the message, and the page that cannot work hidden (shown: ${fromFile.dead.join(', ') || 'none'}; the header: ${fromFile.header})`,
  );
  console.log(`      screenshots: ${shots}/layout-*.png`);
} catch (e) {
  check(false, `the layout test stopped: ${e.message}`);
} finally {
  await chrome?.close();
  server?.close();
}

finish('layout');
