// The page's own behaviour, shown with the stand-in program (tests/web/standin),
// which writes down exactly what the page hands it: the arguments, each key's
// codes, the word, the recordings' package; and which can abort.
import fs from 'node:fs';
import { base, check, checkEqual, openPage, logLines, until, waitForLine, press, pressText, TraceReader,
         axTree, textsUnder, sleep } from './harness.mjs';

const standin = `${base}/standin/index.html`;
const traceTexts = (page) => page.evaluate(() => window.vaksotet.trace.map((l) => l.slice(l.indexOf(' ') + 1)));
const focusedId = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const keyCodes = (texts) => texts.filter((t) => t.startsWith('key ')).map((t) => Number(t.slice(4)));

async function started(page) {
  await waitForLine(page, 'Nyomj meg egy billentyűt az indításhoz.');
  await press(page, 'a');
  await waitForLine(page, 'ready');
}

export const pageCases = [
  {
    name: 'page: the game element has the focus and a name, and the first key starts without reaching the game',
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      checkEqual(await focusedId(page), 'game', 'the focused element at load');
      checkEqual(await page.evaluate(() => window.vaksotet.status), null, 'the status before the start');
      await started(page);
      await press(page, 'Digit3');
      await waitForLine(page, '3');
      await sleep(200);
      const texts = await traceTexts(page);
      checkEqual(keyCodes(texts), [51], 'the keys the game read: the one after the starting key');
      check(texts.includes('args --lang=hu --music-volume=0 --speech-volume=0 --effects-volume=0 --hrtf=auto --latency=low'),
            () => `the default settings as arguments: ${texts.join(' | ')}`);
      await close();
    },
  },
  {
    name: "page: keys reach the game as the console's codes, and the browser keeps its own",
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      await started(page);
      await page.evaluate(() => {
        window.kept = [];
        window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.kept.push(e.key); });
      });
      const table = [
        ['ArrowUp', [224, 72]], ['ArrowDown', [224, 80]], ['ArrowLeft', [224, 75]], ['ArrowRight', [224, 77]],
        ['Home', [224, 71]], ['End', [224, 79]], ['PageUp', [224, 73]], ['PageDown', [224, 81]],
        ['Insert', [224, 82]], ['Delete', [224, 83]], ['F1', [0, 59]], ['F10', [0, 68]],
        ['Enter', [13]], ['Escape', [27]], ['Backspace', [8]], ['Space', [32]], ['k', [107]], ['K', [75]],
        ['Numpad4', [52]], ['Numpad0', [48]], ['Digit2', [50]], ['NumpadEnter', [13]],
      ];
      for (const [key] of table) await press(page, key);
      await pressText(page, 'é', 'Semicolon');
      // Kept by the browser, never the game's: Tab, Ctrl+L, Alt+D, F12.
      await page.keyboard.down('Control'); await press(page, 'KeyL'); await page.keyboard.up('Control');
      await page.keyboard.down('Alt'); await press(page, 'KeyD'); await page.keyboard.up('Alt');
      await press(page, 'F12');
      await sleep(100);
      const expected = table.flatMap(([, codes]) => codes).concat([195, 169]);
      checkEqual(keyCodes(await traceTexts(page)), expected, 'the codes the game read');
      const kept = await page.evaluate(() => window.kept);
      checkEqual(kept.filter((k) => !['Control', 'Alt'].includes(k)), ['l', 'd', 'F12'],
                 'the keys left to the browser (the game took the rest)');
      await press(page, 'Tab');
      check(await focusedId(page) !== 'game', 'Tab moves the focus away from the game');
      await close();
    },
  },
  {
    name: 'page: every line is a new element of the log, a repeated one too, as the accessibility tree shows it',
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      await started(page);
      await press(page, 'Digit3');
      await press(page, 'Digit3');
      await until(page, () => [...document.querySelectorAll('#log p')].filter((p) => p.textContent === '3').length === 2,
                  null, 'two lines "3"');
      const nodes = await axTree(page);
      const app = nodes.filter((n) => n.role === 'application');
      checkEqual(app.map((n) => [n.name, n.focused]), [['Vaksötét', true]], 'the application element');
      const logs = nodes.filter((n) => n.role === 'log');
      checkEqual(logs.length, 1, 'log regions');
      checkEqual(logs[0].live, 'polite', 'the log region is live');
      const texts = textsUnder(nodes, logs[0]);
      checkEqual(texts.slice(-3), ['ready', '3', '3'], "the log's last lines in the tree");
      await close();
    },
  },
  {
    name: 'page: the code word field takes the focus, Enter or Esc gives the word, the focus returns',
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      await started(page);
      for (const [typed, ending] of [['abc', 'Enter'], ['xy', 'Escape']]) {
        await press(page, 'w');
        await until(page, () => document.activeElement.id === 'word', null, 'the focus in the word field');
        const label = await page.evaluate(() => document.getElementById('word').labels[0].textContent);
        checkEqual(label, 'Enter code', "the field's label");
        await page.keyboard.type(typed);
        await press(page, ending);
        await waitForLine(page, `word ${typed}`);
        checkEqual(await focusedId(page), 'game', 'the focus after the word');
        check(await page.evaluate(() => document.getElementById('word-form').hidden), 'the field is hidden again');
      }
      checkEqual(keyCodes(await traceTexts(page)), [119, 119], 'only the two w keys reached the game as keys');
      await close();
    },
  },
  {
    name: 'page: the end is said, the status set, and a key starts a fresh run; an abort says so',
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      await started(page);
      await press(page, 'q');
      await waitForLine(page, 'A játéknak vége. Egy billentyűvel újra indul.');
      checkEqual(await page.evaluate(() => window.vaksotet.status), 0, 'the exit status');
      await press(page, 'Digit3');  // starts again; not the game's
      await until(page, () => window.vaksotet.status === null && window.vaksotet.trace.length >= 4, null, 'a new run');
      await press(page, 'k');
      await until(page, () => window.vaksotet.trace.some((l) => l.endsWith(' key 107')), null, 'the k');
      await sleep(200);
      const texts = await traceTexts(page);
      checkEqual(texts[0], 'vaksotet-trace 1', "the new run's trace begins afresh");
      checkEqual(keyCodes(texts), [107], 'keys in the new run');
      await press(page, 'x');
      await until(page, () => window.vaksotet.status === 'abort', null, 'the status "abort"');
      const lines = await logLines(page);
      check(lines[lines.length - 1].includes('stand-in abort'), () => `the abort said: ${lines.slice(-2)}`);
      await close();
    },
  },
  {
    name: 'page: the settings are kept across a reload and given at the next start; the language follows',
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      await page.select('#lang', 'en');
      await page.select('#hrtf', 'off');
      await page.select('#latency', 'normal');
      for (const [id, value] of [['music-volume', '-12'], ['speech-volume', '3'], ['effects-volume', '-99']]) {
        await page.click(`#${id}`, { clickCount: 3 });
        await page.keyboard.type(value);
        await press(page, 'Tab');
      }
      checkEqual(await page.evaluate(() => document.documentElement.lang), 'en', '<html lang> after the choice');
      await page.goto(standin, { waitUntil: 'load' });
      checkEqual(await page.evaluate(() => document.documentElement.lang), 'en', '<html lang> after the reload');
      checkEqual(await page.$eval('#music-volume', (e) => e.value), '-12', 'the music volume shown');
      await page.focus('#game');
      await waitForLine(page, 'Press a key to start.');
      await press(page, 'Enter');
      await waitForLine(page, 'ready');
      const texts = await traceTexts(page);
      check(texts.includes('args --lang=en --music-volume=-12 --speech-volume=3 --effects-volume=-40 --hrtf=off --latency=normal'),
            () => `the kept settings as arguments: ${texts.join(' | ')}`);
      // ?lang= wins over the kept language, and the link offers the other.
      await page.goto(`${standin}?lang=hu`, { waitUntil: 'load' });
      checkEqual(await page.evaluate(() => document.documentElement.lang), 'hu', '<html lang> with ?lang=hu');
      checkEqual(await page.$eval('#language-link', (a) => [a.textContent, a.getAttribute('href')]),
                 ['English', '?lang=en'], 'the language link');
      await close();
    },
  },
  {
    name: "page: the recordings' package is fetched once, with progress, and handed to every start",
    async run(browser) {
      const { page, close } = await openPage(browser, standin);
      const size = fs.statSync(`${process.env.VAKSOTET_WEB_SCRATCH}/www/standin/vaksotet.data`).size;
      let fetched = 0;
      page.on('request', (r) => { if (r.url().endsWith('/vaksotet.data')) ++fetched; });
      await started(page);
      await press(page, 'q');
      await until(page, () => window.vaksotet.status === 0, null, 'the end');
      await press(page, 'a');
      await waitForLine(page, 'ready');
      check((await traceTexts(page)).includes(`package ${size}`), 'the package handed to the second start');
      checkEqual(fetched, 0, 'requests for the package after the load');
      await page.reload({ waitUntil: 'load' });
      await waitForLine(page, 'Nyomj meg egy billentyűt az indításhoz.');
      const progress = (await logLines(page)).filter((l) => l.startsWith('Töltés'));
      check(progress.includes('Töltés: 100%') && progress.length <= 12, () => `the progress lines: ${progress}`);
      await close();
    },
  },
  {
    name: 'page: from file://, or without WebAssembly or Web Audio, one line says what is needed',
    async run(browser) {
      const cases = [
        [`file://${process.env.VAKSOTET_WEB_FILE_PAGE}`, null, 'webszerverről'],
        [standin, () => { delete window.WebAssembly; }, 'WebAssembly'],
        [standin, () => { delete window.AudioContext; delete window.webkitAudioContext; }, 'Web Audio'],
      ];
      for (const [url, beforeLoad, word] of cases) {
        const { page, close } = await openPage(browser, url, { beforeLoad });
        await sleep(300);
        const lines = await logLines(page);
        check(lines.length === 1 && lines[0].includes(word), () => `${url}: the log ${JSON.stringify(lines)}`);
        await press(page, 'a');
        await sleep(100);
        checkEqual(await page.evaluate(() => window.vaksotet.trace.length), 0, `${url}: no run`);
        await close();
      }
    },
  },
];
