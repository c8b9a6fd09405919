// The page in chromium, as a player uses what the web boards offer: several
// engine lines and the threat, a link that holds the position or the game,
// the engine's tuning under Advanced.
// node web/test/browser-page4.mjs <site> <chromium>
// Prints "ok ..." or "FAIL ..." per check and "page4: N passed, M failed".
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { check } from './checks.mjs';
import {
  atEachSize,
  clickSquare,
  fenGameStarted,
  importPgn,
  openPage,
  pageCheck,
  servedArgs,
  text,
  waitFor,
} from './page-session.mjs';

const { chromium, shots, server } = await servedArgs();
const { origin } = server;

const lines = (page) => page.$$eval('#an-lines .engine-line', (l) => l.map((e) => e.textContent.trim()));
const arrowLooks = (page) =>
  page.$$eval('svg.cg-shapes line', (l) => l.map((e) => `${e.getAttribute('stroke')} ${e.getAttribute('opacity')}`));
const sanOf = (line) =>
  line
    .split(/\s+/)
    .slice(1)
    .filter((w) => !/^\d+(\.|…)$/.test(w));
const fenShown = (page) => page.$eval('#fen-input', (i) => i.value);
async function setFen(page, fen) {
  if (await page.$eval('#panel-analyse', (p) => p.hidden)) await page.click('#mode-analyse');
  await page.$eval('#fen-input', (i, f) => (i.value = f), fen);
  await page.click('#set-fen');
  await page.evaluate(() => scrollTo(0, 0)); // the click scrolled the button into view: the board back in view
  // The message may still be the last set-up's: the position shown is this one's.
  return waitFor(
    page,
    (f) =>
      document.getElementById('fen-message').textContent.startsWith('Set up') &&
      document.getElementById('pgn').value.includes(`[FEN "${f}"]`),
    fen,
  );
}
const settle = () => new Promise((r) => setTimeout(r, 200));
const setting = async (page, id, value) => {
  if (await page.$eval('#panel-settings', (p) => p.hidden)) await page.click('#mode-settings');
  if (typeof value === 'boolean') {
    if ((await page.$eval(`#${id}`, (c) => c.checked)) !== value) await page.click(`#${id}`);
  } else await page.select(`#${id}`, value);
};

await pageCheck('page4', 'the page test', { chromium, server }, async (chrome) => {
  const { browser } = chrome;
  let started;
  const page = await openPage(chrome, origin, () => (started = Date.now()));
  console.log(`      the engine ready ${Date.now() - started} ms after the page was asked for (a first visit)`);

  // --- Several lines ---------------------------------------------------------------
  await importPgn(page, '1. e4 e5 2. Nf3 *');
  await page.select('#an-lines-count', '3');
  const three = await waitFor(
    page,
    () =>
      document.querySelectorAll('#an-lines .engine-line').length === 3 &&
      Number(document.getElementById('an-depth').textContent) >= 6,
    null,
    15000,
  );
  const shown = await lines(page);
  const firsts = shown.map((l) => sanOf(l)[0]);
  check(three && new Set(firsts).size === 3, `three lines, three different first moves (${shown.join(' / ')})`);
  const fen = await fenShown(page);
  check(
    firsts.every((m) => {
      try {
        return new Chess(fen).move(m);
      } catch {
        return false;
      }
    }),
    'each line starts with a legal move for Black',
  );
  const scores = shown.map((l) => Number(l.split(/\s+/)[0].replace('M', '99')));
  check(
    scores.every((v, i) => i === 0 || v >= scores[i - 1]),
    `best first from Black's side: White's scores rise (${scores.join(' ')})`,
  );
  const looks = await arrowLooks(page);
  check(looks.length === 3 && new Set(looks).size === 3, `three arrows, each shaded by its rank (${looks.join(', ')})`);
  // A click on the second move of the second line plays that line up to it.
  const movesBefore = await text(page, '#moves');
  // The line is read as it is clicked: a deeper iteration may have changed it since.
  const second = sanOf(
    await page.$$eval('#an-lines .engine-line', (l) => {
      l[1].querySelectorAll('.line-move')[1].click();
      return l[1].textContent.trim();
    }),
  );
  await waitFor(page, (f) => document.getElementById('fen-input').value !== f, fen);
  const after = new Chess(fen);
  after.move(second[0]);
  after.move(second[1]);
  check((await fenShown(page)) === after.fen(), `a click on "${second[1]}" in line 2 plays ${second[0]} ${second[1]}`);
  check(
    (await text(page, '#moves')).includes(second[1]) && (await text(page, '#moves')) !== movesBefore,
    'the moves go into the move list',
  );
  await page.select('#an-lines-count', '1');
  await waitFor(page, () => document.querySelectorAll('#an-lines .engine-line').length === 1, null, 10000);
  check(
    (await lines(page)).length === 1 && (await arrowLooks(page)).length === 1,
    'back to one line: one line, one arrow',
  );

  // --- The threat -------------------------------------------------------------------
  // Black's queen is attacked by nothing, but White threatens Qxf7 mate.
  await page.$eval(
    '#fen-input',
    (i) => (i.value = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3'),
  );
  await page.click('#set-fen');
  await waitFor(page, () => document.getElementById('fen-message').textContent.startsWith('Set up'));
  await page.click('#threat');
  const threat = await waitFor(
    page,
    () =>
      document.getElementById('an-lines').classList.contains('threat') &&
      document.querySelectorAll('#an-lines .engine-line').length === 1 &&
      Number(document.getElementById('an-depth').textContent) >= 3,
    null,
    15000,
  );
  const threatLine = (await lines(page))[0] ?? '';
  check(threat && sanOf(threatLine)[0] === 'Qxf7#', `the threat in the Scholar's mate: ${threatLine}`);
  check(
    (await text(page, '#an-pv')).startsWith('Threat: White'),
    `it is said to be White's (${await text(page, '#an-pv')})`,
  );
  check((await page.$$eval('#an-lines .line-move', (b) => b.length)) === 0, 'the threat line is not played by a click');
  check((await arrowLooks(page)).length === 1 && (await arrowLooks(page))[0].startsWith('#882020'), 'its arrow is red');
  await page.$eval('#fen-input', (i) => (i.value = '4k3/8/8/8/8/8/8/4R1K1 b - - 0 1'));
  await page.click('#set-fen');
  await waitFor(page, () => document.getElementById('an-pv').textContent.includes('in check'));
  check(
    (await text(page, '#an-pv')).includes('in check') && (await arrowLooks(page)).length === 0,
    'in check: no threat is searched',
  );
  // White checkmated (the fool's mate), the threat still asked: no threat to
  // hide, and the bar all Black's with the result on it.
  const MATED = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
  await setFen(page, MATED);
  await settle();
  const onMate = await page.evaluate(() => ({
    threat: [document.getElementById('threat').textContent, document.getElementById('threat').disabled],
    bar: [
      document.querySelector('#eval-bar .eval-white').style.height,
      document.querySelector('#eval-bar .eval-text').textContent,
    ],
  }));
  check(
    onMate.threat.join() === 'Show the threat,true' && parseFloat(onMate.bar[0]) === 0 && onMate.bar[1] === '0-1',
    `on a checkmate the threat switch is off and closed, the bar Black's (${onMate.threat.join(' ')}; ${onMate.bar.join(' ')})`,
  );
  await setFen(page, '4k3/8/8/8/8/8/8/4R1K1 b - - 0 1');
  check((await text(page, '#threat')) === 'Hide the threat', 'off the mate the threat is asked again, as set');
  await page.click('#threat');
  check(
    await waitFor(
      page,
      () =>
        document.querySelectorAll('#an-lines .engine-line').length === 1 &&
        !document.getElementById('an-lines').classList.contains('threat'),
    ),
    'the threat off: the lines of the side to move again',
  );
  // --- A link that holds the position or the game ---------------------------------
  await importPgn(page, '[White "Ann"]\n[Black "Bo"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
  await page.click('#nav-prev');
  await page.click('#nav-prev');
  const atPly3 = await fenShown(page);
  check(
    /^#pgn=.*&ply=3$/.test(await page.evaluate(() => location.hash)),
    `the address follows the move shown (…${(await page.evaluate(() => location.hash)).slice(-40)})`,
  );
  // Headless chromium has no clipboard of its own: what the page writes is kept.
  await page.evaluate(() => {
    navigator.clipboard.writeText = async (t) => (window.copied = t);
  });
  await page.click('#copy-link');
  await waitFor(page, () => document.getElementById('status').textContent.includes('link'));
  const link = await page.evaluate(() => window.copied ?? '');
  check(
    link === (await page.evaluate(() => location.href)) &&
      link.startsWith(`${origin}/#pgn=`) &&
      (await text(page, '#status')).includes('clipboard'),
    `Copy link puts the address on the clipboard (${link.slice(0, 60)}…; ${await text(page, '#status')})`,
  );
  // Another player, another browser: the link opens the game at that move.
  const other = await browser.createBrowserContext();
  const friend = await other.newPage();
  await friend.setViewport({ width: 1280, height: 800 });
  await friend.goto(link, { waitUntil: 'load' });
  const opened = await waitFor(friend, (f) => document.getElementById('fen-input').value === f, atPly3, 30000);
  check(
    opened && !(await friend.$eval('#panel-analyse', (p) => p.hidden)),
    'the link opens in Analyse at the move shown',
  );
  check(
    (await text(friend, '#moves')).includes('Bb5') &&
      (await text(friend, '.player-row .name, #player-top .name')).length > 0 &&
      (await friend.$eval('#pgn', (t) => t.value)).includes('[White "Ann"]'),
    'with the whole game and its players',
  );
  await friend.reload({ waitUntil: 'load' });
  await waitFor(friend, () => document.getElementById('engine-state').textContent === 'engine ready', null, 30000);
  await friend.click('#nav-next');
  await waitFor(friend, () => location.hash.endsWith('ply=4'));
  check(
    (await friend.evaluate(() => location.hash)).endsWith('ply=4'),
    'after a reload the page goes on from where it was',
  );
  // A position alone is a FEN link; one the engine refuses is said.
  const linkFen = 'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4';
  await friend.evaluate((f) => (location.hash = `fen=${f.replace(/ /g, '_')}`), linkFen);
  check(
    (await waitFor(friend, (f) => document.getElementById('fen-input').value === f, linkFen, 15000)) &&
      !(await text(friend, '#moves')).includes('Bb5'),
    `a FEN link (typed into the address) sets the position up (${await fenShown(friend)}; ${await text(friend, '#fen-message')}; moves: ${await text(friend, '#moves')})`,
  );
  await friend.evaluate(() => (location.hash = 'fen=8/8/8/8/8/8/8/8_w_-_-_0_1'));
  check(
    await waitFor(friend, () => document.getElementById('fen-message').textContent.includes('refused'), null, 15000),
    `a link to a position without kings is refused, and said (${await text(friend, '#fen-message')})`,
  );
  await friend.click('#mode-play');
  check(await waitFor(friend, () => location.hash === ''), 'in Play the address holds no game');
  await other.close();
  // --- The engine's tuning under Advanced --------------------------------------------
  await page.click('#mode-settings');
  const visible = (sel) =>
    page.$$eval(sel, (l) => l.filter((e) => e.checkVisibility()).map((e) => e.dataset.option ?? e.textContent));
  const upFront = await visible('#options input[data-option]');
  check(upFront.join(',') === 'Hash', `Settings shows only the hash size up front (${upFront.join(', ')})`);
  await page.click('#advanced summary');
  const folded = await visible('#advanced input[data-option]');
  check(
    ['LMRbase', 'FutilityBase', 'OwnMobility', 'OppAttack'].every((n) => folded.includes(n)) && folded.length === 9,
    `Advanced opens the nine tuning figures (${folded.join(', ')})`,
  );
  await page.$eval('#opt-LMRbase', (i) => {
    i.value = '500';
    i.dispatchEvent(new Event('change'));
  });
  check(
    (await page.$eval('#opt-LMRbase', (i) => i.value)) === '100',
    'a figure out of range is brought to its maximum',
  );
  await page.click('#options-defaults');
  check(
    (await page.$eval('#opt-LMRbase', (i) => i.value)) === '6',
    'Back to the defaults reaches the folded figures too',
  );
  // --- Play comfort -------------------------------------------------------------------
  // Resign asks once.
  await page.click('#mode-play');
  await page.select('#time-control', 'movetime 1000');
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  await page.$eval('#move-input', (i) => (i.value = 'd4'));
  await page.click('#move-form button');
  await waitFor(page, () => document.querySelectorAll('#moves .move[data-node]').length === 2, null, 15000);
  await page.click('#resign');
  const asked = !(await page.$eval('#resign-ask', (e) => e.hidden)) && (await page.$eval('#result', (e) => e.hidden));
  await page.click('#resign-cancel');
  check(
    asked && (await page.$eval('#result', (e) => e.hidden)) && !(await page.$eval('#resign', (e) => e.hidden)),
    'Resign asks first; No, play on keeps the game going',
  );
  await page.click('#resign');
  await page.click('#resign-confirm');
  check(
    (await text(page, '#result-text')).includes('White resigned'),
    `Yes, resign ends it (${await text(page, '#result-text')})`,
  );

  // Auto-queen: no question, a queen; without it the question comes.
  await setting(page, 'auto-queen', true);
  await setFen(page, '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  await clickSquare(page, 'b7');
  await clickSquare(page, 'b8');
  const queened = await waitFor(page, () => document.getElementById('fen-input').value.startsWith('1Q2k3/'));
  check(
    queened && (await page.$eval('#promotion', (d) => d.hidden)),
    'with auto-queen on, b7-b8 makes a queen without asking',
  );
  const material = await page.$$eval('.player .material', (l) => l.map((e) => e.textContent.trim()));
  check(
    material.includes('♛ +9') && material.includes(''),
    `the material difference beside the players (${material.join(' | ')})`,
  );
  await setting(page, 'auto-queen', false);
  await setFen(page, '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  await clickSquare(page, 'b7');
  await clickSquare(page, 'b8');
  check(
    await waitFor(page, () => !document.getElementById('promotion').hidden),
    'with it off the page asks for the piece',
  );
  await page.click('#promotion button[data-piece="n"]');
  check(
    await waitFor(page, () => document.getElementById('fen-input').value.startsWith('1N2k3/')),
    'and a knight can be chosen',
  );

  // The question goes with its position: Escape and a click off the pieces
  // cancel it (the pawn goes back), a step back in the game or a new game
  // take it away.
  const PROMOTING = '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1';
  const asking = () => page.$eval('#promotion', (d) => !d.hidden);
  const pawnOnB7 = () =>
    page.$$eval('#board piece.pawn.white', (l) => l.some((p) => p.cgKey === 'b7' && !p.classList.contains('dragging')));
  const askPromotion = async () => {
    await clickSquare(page, 'b7');
    await clickSquare(page, 'b8');
    return waitFor(page, () => !document.getElementById('promotion').hidden);
  };
  for (const [how, cancel] of [
    ['Escape', () => page.keyboard.press('Escape')],
    ['a click beside the board', () => page.mouse.click(5, 5)],
  ]) {
    await setFen(page, PROMOTING);
    const asked = await askPromotion();
    await cancel();
    await settle();
    check(
      asked &&
        !(await asking()) &&
        (await pawnOnB7()) &&
        (await page.$eval('#fen-input', (i) => i.value)) === PROMOTING,
      `${how} cancels the promotion: the pawn is back on b7 (asked ${asked}, still asking ${await asking()})`,
    );
  }
  await setFen(page, PROMOTING);
  const fenIs = (fen) => waitFor(page, (f) => document.getElementById('fen-input').value === f, fen);
  await clickSquare(page, 'e1');
  await clickSquare(page, 'd1');
  await fenIs('4k3/1P6/8/8/8/8/8/3K4 b - - 1 1');
  await clickSquare(page, 'e8');
  await clickSquare(page, 'f8');
  await fenIs('5k2/1P6/8/8/8/8/8/3K4 w - - 2 2');
  const askedThere = await askPromotion();
  await page.keyboard.press('ArrowLeft');
  await settle();
  check(
    askedThere && !(await asking()) && (await fenIs('4k3/1P6/8/8/8/8/8/3K4 b - - 1 1')),
    `a step back in the game takes the question away (asked ${askedThere})`,
  );
  await setFen(page, PROMOTING);
  const askedInAnalysis = await askPromotion();
  await page.keyboard.press('n'); // a new game
  await settle();
  check(askedInAnalysis && !(await asking()), 'a new game takes the question away');
  // In a game from the promotion position, a new game from the same position.
  await page.select('#start-from', 'fen');
  await page.$eval('#start-fen', (i, f) => (i.value = f), PROMOTING);
  await page.select('#side', 'w');
  await page.click('#new-game');
  await fenGameStarted(page, PROMOTING);
  const askedInGame = await askPromotion();
  await page.keyboard.press('n');
  const goneInGame = await waitFor(page, () => document.getElementById('promotion').hidden, null, 5000);
  await settle();
  check(
    askedInGame && goneInGame && (await pawnOnB7()),
    'a new game from the same position takes it away too, the pawn on b7',
  );
  await page.select('#start-from', 'start');

  // Coordinates, board looks, dark mode.
  const coordsShown = () => page.$eval('#board coords', (c) => getComputedStyle(c).display !== 'none');
  const before = await coordsShown();
  await setting(page, 'coordinates', false);
  check(before && !(await coordsShown()), 'coordinates can be turned off');
  await setting(page, 'coordinates', true);
  await setting(page, 'board-look', 'blue');
  const boardLook = await page.$eval('#board cg-board', (b) => getComputedStyle(b).backgroundImage);
  check(
    boardLook.includes('conic-gradient') && boardLook.includes('140, 162, 173'),
    `the blue board (${boardLook.slice(0, 60)})`,
  );
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => document.getElementById('engine-state').textContent === 'engine ready', null, 30000);
  check(
    (await page.$eval('#board', (b) => b.classList.contains('look-blue'))) && (await coordsShown()),
    'the look is kept across a reload',
  );
  const background = () => page.evaluate(() => getComputedStyle(document.body.parentElement).backgroundColor);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const darkBySystem = await background();
  await setting(page, 'page-theme', 'light');
  const lightChosen = await background();
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await setting(page, 'page-theme', 'dark');
  const darkChosen = await background();
  check(
    darkBySystem === 'rgb(29, 31, 33)' && lightChosen === 'rgb(244, 241, 234)' && darkChosen === darkBySystem,
    `dark as the system says, Light and Dark as chosen (${darkBySystem}, ${lightChosen}, ${darkChosen})`,
  );
  if (shots) {
    await importPgn(page, '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    await page.select('#an-lines-count', '3');
    await waitFor(page, () => document.querySelectorAll('#an-lines .engine-line').length === 3, null, 15000);
    await atEachSize(page, async (w, h) => {
      await new Promise((r) => setTimeout(r, 400));
      await page.screenshot({ path: join(shots, `page4-dark-lines-${w}x${h}.png`), fullPage: true });
    });
    await setting(page, 'page-theme', 'system');
  }
  // --- Accessible play ---------------------------------------------------------------
  await page.click('#mode-play');
  await page.select('#time-control', 'movetime 1000');
  await page.click('#new-game');
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 15000);
  // A player who opens the page and presses Tab.
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, () => document.getElementById('status').textContent === 'Your move.', null, 30000);
  await page.keyboard.press('Tab');
  const first = await page.evaluate(() => [document.activeElement.id, document.activeElement.textContent]);
  await page.keyboard.press('Enter');
  const inBox = await page.evaluate(() => document.activeElement.id);
  const help = await page.$eval(
    '#move-input',
    (i) => document.getElementById(i.getAttribute('aria-describedby'))?.textContent ?? '',
  );
  check(
    first[0] === 'skip-to-move' && inBox === 'move-input' && /press Enter/.test(help),
    `the first Tab stop leads to the move box, which explains itself (${first[1]}; "${help.trim().slice(0, 50)}…")`,
  );
  await page.keyboard.type('Nf3');
  await page.keyboard.press('Enter');
  const said = await waitFor(
    page,
    () => document.getElementById('announce').textContent.includes('Ostrel:'),
    null,
    15000,
  );
  const announced = await text(page, '#announce');
  check(
    said && (await page.$eval('#announce', (a) => a.getAttribute('aria-live'))) === 'polite',
    `the engine's reply is announced in words (${announced})`,
  );
  // The moves as text: one Tab stop on the move shown, the arrows step, and the words read out.
  await page.focus('#moves [aria-current="step"]');
  const labelNow = await page.evaluate(() => document.activeElement.getAttribute('aria-label'));
  await page.keyboard.press('ArrowLeft');
  await waitFor(
    page,
    () =>
      document.activeElement?.getAttribute('aria-current') === 'step' &&
      document.activeElement.textContent.startsWith('Nf3'),
  );
  const focusedMove = await page.evaluate(() => [
    document.activeElement.textContent,
    document.activeElement.getAttribute('aria-label'),
  ]);
  check(
    labelNow.startsWith('1…') && focusedMove[0].startsWith('Nf3') && focusedMove[1] === '1. knight f3',
    `the focused move list steps back with ← and keeps the focus on the move shown (${labelNow} → ${focusedMove[1]})`,
  );
  check(
    (await text(page, '#announce')) === '1. You: knight f3.',
    `and says the move stepped to (${await text(page, '#announce')})`,
  );
  const stops = await page.$$eval('#moves [data-node]', (l) => l.filter((e) => e.tabIndex === 0).length);
  check(stops === 1, `the list is one Tab stop (${stops})`);
});
