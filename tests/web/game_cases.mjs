// The game itself in the page (tools/build-web's site): the menus, whole games
// won and lost and their traces replayed by the Linux program, the code word,
// the accessibility tree, the page hidden or left, the settings kept, and the
// monster heard on its side through the private PulseAudio.
import fs from 'node:fs';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import { base, scratch, check, checkEqual, openPage, logLines, until, press, TraceReader, axTree, textsUnder,
         sleep, Failure } from './harness.mjs';
import { PagePlayer, kWholeGame } from './player.mjs';

const site = `${base}/site/index.html`;
export const figures = {};
const menu = 'play2D zenemotor hangok/menu/';

// Until the page asks for the first key; a page that could not load the game fails at once.
export async function readyForTheFirstKey(page) {
  const said = await until(page, () => {
    const state = document.getElementById('game-state').textContent;
    return /indításhoz|to start|nem töltődött|did not load/.test(state) && state;
  }, null, 'the page ready for the first key', 60000);
  check(!/nem töltődött|did not load/.test(said), () => `the page: ${said}`);
  return said;
}

// A page of the real site, started by its first key; `settings` are kept
// first, as a player's earlier visit would have kept them.
export async function startGame(browser, { query = '', settings = null } = {}) {
  const opened = await openPage(browser, site + query);
  const { page } = opened;
  if (settings) {
    await page.evaluate((s) => localStorage.setItem('vaksotet.settings', JSON.stringify(s)), settings);
    await page.reload({ waitUntil: 'load' });
  }
  await readyForTheFirstKey(page);
  figures['page load to ready for the first key (ms)'] ??=
    await page.evaluate(() => Math.round(performance.now()));
  const trace = new TraceReader(page);
  const pressed = Date.now();
  await press(page, 'Enter');
  return { ...opened, trace, pressed };
}

// The jingle, which no key cuts, then the main menu's first item.
export const toMainMenu = (trace, spoken = 'hangok/') => trace.await(`play2D zenemotor ${spoken}menu/ujjatek.wav`, 60000);

// From the main menu's first item into a game: Enter, Enter cuts the intro.
async function enterGame(page, trace, spoken = 'hangok/') {
  await press(page, 'Enter');
  for (const step of ['key 13', 'stopAllSounds zenemotor', 'create effektmotor', 'create szornymotor',
                      'create intromotor', `play2D intromotor ${spoken}zene/intro.mp3`])
    await trace.await(step);
  await press(page, 'Enter');
  for (const step of ['key 13', 'drop intromotor', 'play2D zenemotor hangok/zene/jatekzene.mp3 looped=1 tracked=0'])
    await trace.await(step);
}

// Each key, the codes the game read for it, then the line it leads to
// (within `timeout` ms where a row gives one).
async function pressed(page, trace, table) {
  for (const [key, codes, then, timeout] of table) {
    await press(page, key);
    for (const code of codes) await trace.await(`key ${code}`);
    await trace.await(then, timeout);
  }
}

// The window minimised (the page hidden and its focus lost) for `ms`, then shown again.
async function minimised(page, ms) {
  const client = await page.createCDPSession();
  const { windowId } = await client.send('Browser.getWindowForTarget');
  await client.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
  await until(page, () => document.hidden, null, 'the page hidden', 5000);
  await sleep(ms);
  await client.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  await until(page, () => !document.hidden, null, 'the page shown', 5000);
  await client.detach();
}

// The Linux program replays a trace the page made: status and what it printed.
function replayed(traceText, name) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, traceText);
  const run = spawnSync(process.env.VAKSOTET_PROGRAM, ['--replay', file, '--fast'],
                        { cwd: process.env.VAKSOTET_SOURCE_DIR, env: { ...process.env, ALSOFT_DRIVERS: 'null' },
                          encoding: 'utf8', timeout: 300000 });
  return { status: run.status, said: `${run.stdout || ''}${run.stderr || ''}` };
}

// The trace as the page's link saves it.
async function downloadedTrace(page, name) {
  const folder = path.join(scratch, `downloads-${name}`);
  fs.mkdirSync(folder, { recursive: true });
  const client = await page.browser().target().createCDPSession();
  await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
                                                     browserContextId: page.browserContext().id });
  await page.click('#trace-link');
  const file = path.join(folder, 'vaksotet-trace.txt');
  const deadline = Date.now() + 10000;
  while (!fs.existsSync(file) && Date.now() < deadline) await sleep(50);
  await client.detach();
  check(fs.existsSync(file), 'the trace link saved no vaksotet-trace.txt');
  return fs.readFileSync(file, 'utf8');
}

// A whole game played by the trace's player, left through the main menu's
// exit, and its saved trace replayed on Linux with no difference.
async function wholeGame(browser, plan, result, name) {
  const { page, trace, close } = await startGame(browser);
  await toMainMenu(trace);
  await enterGame(page, trace);
  const player = new PagePlayer(page, trace, plan);
  await player.play();
  checkEqual(player.result, `out ${result}\\n`, 'the ending on the screen');
  await press(page, 'ArrowUp');
  await trace.await(`${menu}kilepes.wav`);
  await press(page, 'Enter');
  await until(page, () => window.vaksotet.status === 0, null, 'the exit status 0', 20000);
  const lines = await page.evaluate(() => window.vaksotet.trace);
  const saved = await downloadedTrace(page, name);
  checkEqual(saved, `${lines.join('\n')}\n`, 'the saved trace against window.vaksotet.trace');
  const replay = replayed(saved, `${name}.trace`);
  check(replay.status === 0 && replay.said.includes('no difference'),
        () => `the replay of the page's ${name} game: status ${replay.status}: ${replay.said}`);
  await close();
}

// The private sink's monitor recorded as it plays, 48 kHz 16-bit stereo.
export class Recording {
  constructor() {
    this.raw = path.join(scratch, `heard-${Date.now()}-${Math.random().toString(36).slice(2)}.raw`);
    this.parec = spawn('parec', ['--device=game.monitor', '--raw', '--format=s16le', '--rate=48000', '--channels=2',
                                 '--latency-msec=20', this.raw], { stdio: 'ignore' });
  }
  // Frames written so far: where in the recording the present moment falls (to its latency).
  frames() { return fs.existsSync(this.raw) ? Math.floor(fs.statSync(this.raw).size / 4) : 0; }
  async stop() {
    this.parec.kill('SIGTERM');
    await new Promise((resolve) => this.parec.on('exit', resolve));
    const bytes = fs.readFileSync(this.raw);
    fs.rmSync(this.raw);
    const frames = Math.floor(bytes.length / 4);
    this.left = new Int16Array(frames);
    this.right = new Int16Array(frames);
    for (let i = 0; i < frames; ++i) {
      this.left[i] = bytes.readInt16LE(4 * i);
      this.right[i] = bytes.readInt16LE(4 * i + 2);
    }
    return this;
  }
}

const levelDb = (samples) => 10 * Math.log10(samples.reduce((sum, v) => sum + v * v, 0) / (samples.length || 1) + 1e-9);

// The level in each ear over `ms`.
async function earsFor(ms) {
  const heard = new Recording();
  await sleep(ms);
  await heard.stop();
  check(heard.left.length > 48000 * ms / 2000, `only ${heard.left.length} frames recorded in ${ms} ms`);
  return { leftDb: levelDb(heard.left), rightDb: levelDb(heard.right) };
}

// Key to ear, ms: from the frame the recording had reached when the key was
// sent to the first 5 ms (looked for a millisecond at a time) that stand well
// over the 50 ms before it. Null when no onset is found within `within` frames (600 ms).
export function onsetAfter(heard, at, within = 28800) {
  const window = 240, rms = (from) => {
    let sum = 0;
    for (let i = from; i < from + window; ++i) sum += heard.left[i] ** 2 + heard.right[i] ** 2;
    return Math.sqrt(sum / (2 * window));
  };
  let before = 0;
  for (let from = at - 10 * window; from < at; from += window) before = Math.max(before, rms(Math.max(0, from)));
  for (let from = at; from + window < Math.min(heard.left.length, at + within); from += 48)
    if (rms(from) > Math.max(4 * before, 300)) return ((from - at) * 1000) / 48000;
  return null;
}

export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

const xOf = (text) => Number(/ (-?[\d.e-]+),(-?[\d.e-]+),(-?[\d.e-]+)/.exec(text)[1]);

export const gameCases = [
  {
    name: 'game: menus, the page hidden stands the clock still, the code word, a repeated line, a key held as the page is left, the exit and a new start',
    parallel: true,
    async run(browser) {
      const { page, trace, close, pressed: keyAt } = await startGame(browser);
      const first = await trace.await(['play2D zenemotor hangok/zene/szignal.mp3']);
      figures['first key to the jingle line (ms)'] = Date.now() - keyAt;
      await toMainMenu(trace);
      figures['first key to the first menu item, after the 16.5 s jingle (ms)'] = Date.now() - keyAt;
      checkEqual(first.text, 'play2D zenemotor hangok/zene/szignal.mp3 looped=0 tracked=0', 'the first sound');

      await pressed(page, trace, [
        ['ArrowDown', [224, 80], `${menu}hangszoroteszt.wav`], ['ArrowDown', [224, 80], `${menu}sugo.wav`],
        ['ArrowUp', [224, 72], `${menu}hangszoroteszt.wav`], ['ArrowUp', [224, 72], `${menu}ujjatek.wav`],
        ['ArrowUp', [224, 72], `${menu}kilepes.wav`], ['ArrowDown', [224, 80], `${menu}ujjatek.wav`],
        ['a', [97], `${menu}ujjatek.wav`], ['ArrowDown', [224, 80], `${menu}hangszoroteszt.wav`],
      ]);
      // The speaker test holds the menu 5 s on the game's clock; 4 s of them hidden do not count.
      await press(page, 'Enter');
      await trace.await('play2D zenemotor hangok/hangszoroteszt.mp3');
      const chosen = Date.now();
      await minimised(page, 4000);
      await trace.await(`${menu}hangszoroteszt.wav`, 20000);
      const held = Date.now() - chosen;
      figures['speaker test with 4 s hidden (ms, 5000 on the clock)'] = held;
      check(held >= 8000, `the speaker test ended ${held} ms after it began: the hidden 4 s were counted`);
      await pressed(page, trace, [['ArrowUp', [224, 72], `${menu}ujjatek.wav`]]);

      await enterGame(page, trace);
      await pressed(page, trace, [['F1', [0, 59], 'out Sugo'], ['Delete', [224, 83], 'out Enter code']]);
      await until(page, () => document.activeElement.id === 'word', null, 'the focus in the word field');
      await page.keyboard.type('abc');
      await press(page, 'Enter');
      await trace.await('word abc');
      checkEqual(await page.evaluate(() => document.activeElement.id), 'game', 'the focus after the word');

      // The score twice: the same line twice, read twice.
      await press(page, 'p');
      const score = await trace.await('out ');
      await press(page, 'p');
      checkEqual((await trace.await('out ')).text, score.text, 'the second readout');
      const spoken = score.text.slice(4).replace(/\\n$/, '');
      await until(page, (s) => [...document.querySelectorAll('#log p')].slice(-2).every((p) => p.textContent === s),
                  spoken, 'the readout twice in the log');
      const nodes = await axTree(page);
      checkEqual(nodes.filter((n) => n.role === 'application').map((n) => [n.name, n.focused]),
                 [['Vaksötét', true]], 'the application element in the tree');
      const log = nodes.find((n) => n.role === 'log');
      check(log, 'no log in the tree');
      checkEqual(textsUnder(nodes, log).slice(-2), [spoken, spoken], "the log's last lines in the tree");

      // Up held down as the window is left: one step, and nothing more meanwhile.
      await trace.skipAll();
      await page.keyboard.down('ArrowUp');
      await trace.await('key 72');
      await minimised(page, 1500);
      await page.keyboard.up('ArrowUp');
      await sleep(500);
      await trace.refresh();
      checkEqual(trace.lines.slice(trace.cursor - 1).filter((l) => l.endsWith(' key 72')).length, 1,
                 'the Up keys read while it was held and the page left');

      // The pause menu's exit ends the program; a key starts it again. The step
      // may have met a monster: Esc then waits in the game until the
      // encounter's ticks run out (2400 at the first level, 37.5 s).
      await pressed(page, trace, [['Escape', [27], `${menu}visszaajatekhoz.wav`, 60000],
                                  ['ArrowUp', [224, 72], `${menu}kilepes.wav`]]);
      await press(page, 'Enter');
      await until(page, () => window.vaksotet.status === 0, null, 'the exit status 0');
      const said = await logLines(page);
      checkEqual(said[said.length - 1], 'A játéknak vége. Egy billentyűvel újra indul.', 'the last line after the end');
      await press(page, 'Space');
      await until(page, () => window.vaksotet.status === null && window.vaksotet.trace.length > 0, null, 'a new run');
      checkEqual((await page.evaluate(() => window.vaksotet.trace[0])).replace(/^\d+ /, ''), 'vaksotet-trace 1',
                 "the new run's first line");
      await close();
    },
  },
  {
    name: 'game: English chosen in the form is kept, and the next visit plays in English',
    parallel: true,
    async run(browser) {
      const { page, close } = await openPage(browser, site);
      await page.select('#lang', 'en');
      await page.goto(site, { waitUntil: 'load' });  // no ?lang: only the kept settings say English
      checkEqual(await page.evaluate(() => document.documentElement.lang), 'en', '<html lang>');
      checkEqual(await readyForTheFirstKey(page), 'Press a key to start.', 'the English page ready');
      const trace = new TraceReader(page);
      await press(page, 'Enter');
      await trace.await('lang en');
      await toMainMenu(trace, 'hangok/en/');
      await close();
    },
  },
  {
    name: 'game: a whole game won in the page, its saved trace replayed on Linux with no difference',
    parallel: true,
    run: (browser) => wholeGame(browser, { kills: kWholeGame },
                                'Gratulalok! A jateknak vege! 624 pontod lett. 3 eleted maradt. 121 szornyet oltel meg!',
                                'won'),
  },
  {
    name: 'game: a game lost after seventy kills, its saved trace replayed on Linux with no difference',
    parallel: true,
    run: (browser) => wholeGame(browser, { kills: 70, thenLosesEveryLife: true },
                                'Sajnalom, a jateknak vege! 319 pontod lett. 0 eleted maradt. 70 szornyet oltel meg!',
                                'lost'),
  },
  {
    name: 'game: the monster is heard on its side, and on the other after two turns (private PulseAudio)',
    async run(browser) {
      const { page, trace, close } = await startGame(browser, {
        settings: { lang: 'hu', musicVolume: -40, speechVolume: 0, effectsVolume: 0, hrtf: 'off' } });
      await toMainMenu(trace);
      // Key to ear, a figure: the menu's items spoken as Down and Up come at random moments.
      const heard = new Recording();
      await sleep(1500);
      const sent = [];
      for (let i = 0; i < 16; ++i) {
        await sleep(1200 + Math.random() * 600);
        sent.push(heard.frames());
        await press(page, i % 2 ? 'ArrowUp' : 'ArrowDown');
        await trace.await(i % 2 ? `${menu}ujjatek.wav` : `${menu}hangszoroteszt.wav`);
      }
      await sleep(1200);
      await heard.stop();
      const delays = sent.map((at) => onsetAfter(heard, at));
      const found = delays.filter((d) => d !== null);
      figures['key to ear in the menu, p50 / p99 (ms; within the recording\'s 20 ms latency)'] =
        found.length ? `${percentile(found, 50).toFixed(0)} / ${percentile(found, 99).toFixed(0)} ` +
                       `(${found.length} of ${delays.length} heard)` : 'none heard';
      await enterGame(page, trace);
      let monster = null;
      for (let step = 0; step < 60 && !monster; ++step) {
        await press(page, 'ArrowUp');
        await trace.await('key 72');
        const met = await trace.await(['srand ', 'play3D szornymotor hangok/szorny.wav',
                                       'play2D szornymotor hangok/kfegyvervesz.wav']);
        if (met.text.startsWith('play3D')) monster = met;
        else if (met.text.startsWith('play2D')) { await press(page, 'k'); await trace.await('key 107'); }
      }
      check(monster, 'no monster in 60 steps');
      const id = / (#\d+)$/.exec(monster.text)[1];
      let x = xOf(monster.text);
      const turn = async () => {
        await press(page, 'ArrowRight');
        await trace.await('key 77');
        x = xOf((await trace.await(`setPosition ${id} `)).text);
      };
      // In front (or behind) the two ears hear it alike: turn until it is on a side.
      for (let i = 0; i < 4 && x === 0; ++i) await turn();
      for (const when of ['first', 'after two turns']) {
        await sleep(300);
        const ears = await earsFor(1500);
        const louder = x > 0 ? ears.rightDb - ears.leftDb : ears.leftDb - ears.rightDb;
        figures[`growl on its side, ${when}: its ear over the other (dB)`] = louder.toFixed(1);
        check(louder >= 3, `the monster at x=${x}, ${when}: left ${ears.leftDb.toFixed(1)} dB, ` +
                           `right ${ears.rightDb.toFixed(1)} dB`);
        if (when === 'first') { const was = x; await turn(); await turn(); check(x === -was, `x ${was} then ${x}`); }
      }
      await close();
    },
  },
];
