// The page's levels in chromium, as a player chooses one: eight levels from
// a beginner to full strength, the anchored ones with the rating measured,
// no negative number shown; the engine's move at level 1 carries its Skill
// Level and the limit comes off
// after it; a level saved by the page's earlier numbering becomes the nearest
// level; screenshots of the choice at three sizes.
// node web/test/browser-levels.mjs <site> <chromium> [<screenshot folder>]
// Prints "ok ..." or "FAIL ..." per check and "levels: N passed, M failed".
import { join } from 'node:path';
import { check } from './checks.mjs';
import { LEVELS } from '../src/play/level-picker.js';
import { atEachSize, engineReady, moveCount, openPage, pageCheck, servedArgs, text, waitFor } from './page-session.mjs';

const { chromium, shots, server } = await servedArgs();
const { origin } = server;

async function typeMove(page, san) {
  await page.$eval('#move-input', (i) => (i.value = ''));
  await page.type('#move-input', san);
  await page.keyboard.press('Enter');
}

await pageCheck('levels', 'the levels check', { chromium, server }, async (chrome) => {
  // The lines the page writes to the engine's input, as they go.
  const page = await openPage(chrome, origin, (p) =>
    p.evaluateOnNewDocument(() => {
      window.engineInput = [];
      const encode = TextEncoder.prototype.encode;
      TextEncoder.prototype.encode = function (s) {
        if (typeof s === 'string' && s.endsWith('\n')) window.engineInput.push(s.slice(0, -1));
        return encode.call(this, s);
      };
    }),
  );
  await page.click('#mode-play');

  // --- The choice --------------------------------------------------------------------
  const names = await page.$$eval('#level option', (o) => o.map((e) => e.textContent));
  check(
    names.length === 8 && names[0].startsWith('1 · Beginner') && names[7].startsWith('8 · Full strength'),
    `eight levels, a beginner to full strength (${names.join(' | ')})`,
  );
  check(
    names.every((n, i) => (LEVELS[i].rating === null ? !n.includes('≈') : /\(≈ \d+\)$/.test(n))),
    'the anchored levels named with their measured rating, the others without one',
  );
  await page.select('#level', '1');
  const about = await text(page, '#level-about');
  check(
    about.includes('Skill Level 0') && about.includes(`${LEVELS[0].measured.score} % against a piece-grabber`),
    `level 1 says what it sends and what was measured: ${about}`,
  );
  check(!names.some((n) => /[-−]\d/.test(n)) && !/[-−]\d/.test(about), 'no negative number shown');
  await page.select('#level', '8');
  check((await text(page, '#level-about')).includes('no limit'), 'full strength says it has no limit');

  // --- A game at level 1 -----------------------------------------------------------------
  await page.select('#level', '1');
  await page.select('#side', 'w');
  await page.select('#time-control', 'movetime 2000');
  await page.click('#new-game');
  await page.evaluate(() => (window.engineInput.length = 0));
  await typeMove(page, 'e4');
  const replied = await waitFor(
    page,
    () => document.querySelectorAll('#moves .move[data-node]').length >= 2,
    null,
    15000,
  );
  await waitFor(page, () => window.engineInput.includes('setoption name Skill Level value 20'), null, 3000);
  const sent = await page.evaluate(() => window.engineInput);
  const go = sent.indexOf('go movetime 2000');
  check(
    replied && go > 1 && sent[go - 2] === 'setoption name Skill Level value 0',
    `level 1 replies, its Skill Level sent with the search (${sent.slice(Math.max(0, go - 3), go + 1).join('; ')})`,
  );
  check(sent.indexOf('setoption name Skill Level value 20') > go, 'the limit comes off after its move');
  const pgn = await page.$eval('#pgn', (t) => t.value);
  check(pgn.includes('[Black "Ostrel level 1"]'), 'the PGN names the level');
  if (shots) {
    await page.$eval('#level', (s) => (s.closest('fieldset').querySelector('details').open = true));
    await atEachSize(page, async (width, height) => {
      await page.$eval('#level', (s) => s.closest('.pickers').scrollIntoView({ block: 'start' }));
      const file = join(shots, `page-levels-${width}x${height}.png`);
      await page.screenshot({ path: file });
      console.log(`      screenshot: ${file}`);
    });
  }

  // --- A level saved by the earlier page -----------------------------------------------
  // Its level 4 and full strength (9) were the numbers the page kept. The
  // record is rewritten from a file of the site that is not the page, which
  // would save its own as it goes.
  await page.goto(`${origin}/manifest.webmanifest`, { waitUntil: 'load' });
  await page.evaluate(() => {
    const saved = JSON.parse(localStorage.getItem('ostrel.page'));
    delete saved.strength;
    delete saved.game.strength;
    Object.assign(saved, { level: 4 });
    Object.assign(saved.game, { level: 9 });
    localStorage.setItem('ostrel.page', JSON.stringify(saved));
  });
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  check(await engineReady(page), 'the engine starts again');
  check((await page.$eval('#level', (s) => s.value)) === '5', 'the earlier level 4 is now level 5 (Club), the nearest');
  const before = await moveCount(page);
  await page.evaluate(() => (window.engineInput.length = 0));
  await typeMove(page, 'd4');
  const goesOn = await waitFor(
    page,
    (n) => document.querySelectorAll('#moves .move[data-node]').length >= n + 2,
    before,
    15000,
  );
  const again = await page.evaluate(() => window.engineInput);
  check(
    goesOn &&
      again.some((l) => l.startsWith('go ')) &&
      !again.some((l) => l.startsWith('setoption name UCI_') || l.startsWith('setoption name Skill')),
    'the game saved at the earlier full strength goes on at full strength, no limit sent',
  );
});
