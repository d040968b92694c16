// The page's figures in headless Chromium, driven by tests/web's harness:
//   the first visit (no cache): load to ready for the first key, the first
//     key to the first sound heard and to the main menu's first item;
//   CPU while the main menu waits, every Chromium process's, over 10 s;
//   key to ear in the main menu: trusted keys (DevTools' Input.dispatchKeyEvent)
//     at random moments, each item's onset found in the private sink's recording.
// Prints "figure <name> <value>" lines; bench/web/run starts the sink and the server.
import fs from 'node:fs';
import { launchChromium, openPage, until, press, TraceReader, sleep } from '../../tests/web/harness.mjs';
import { readyForTheFirstKey, toMainMenu, Recording, onsetAfter, percentile } from '../../tests/web/game_cases.mjs';

const site = `${process.env.VAKSOTET_WEB_BASE}/site/index.html`;
const keys = Number(process.env.VAKSOTET_BENCH_WEB_KEYS || 40);
const idleSeconds = Number(process.env.VAKSOTET_BENCH_WEB_IDLE_S || 10);
const menu = 'play2D zenemotor hangok/menu/';
const rate = 48000;
const figure = (name, value) => console.log(`figure ${name} ${value}`);
const debug = process.env.VAKSOTET_BENCH_DEBUG === '1';
// The level every 10 ms from..to, on stderr: to see why an onset was not found.
function envelope(heard, from, to) {
  const levels = [];
  for (let at = Math.max(0, Math.round(from)); at + 480 < Math.min(to, heard.left.length); at += 480) {
    let sum = 0;
    for (let i = at; i < at + 480; ++i) sum += heard.left[i] ** 2 + heard.right[i] ** 2;
    levels.push(Math.round(Math.sqrt(sum / 960)));
  }
  console.error(`levels from frame ${Math.round(from)}, every 10 ms: ${levels.join(' ')}`);
}

// A recording whose frames can be matched to the moment: parec writes in
// bursts, so the frames on disk lag behind now by a varying amount. The least
// lag seen over the run (after the first half second, which comes in a burst
// ahead of it) stands for "on time"; a moment's frame is then its
// time since the start less that lag, so one slow write does not shift it.
class TimedRecording extends Recording {
  constructor() {
    super();
    this.start = performance.now();
    this.leastLag = Infinity;
    this.sampler = setInterval(() => this.sample(), 3);
  }
  stop() { clearInterval(this.sampler); return super.stop(); }
  sample() {
    const due = ((performance.now() - this.start) * rate) / 1000;
    const frames = this.frames();
    // The server hands over its first frames in a burst ahead of the steady lag.
    if (frames < rate / 2) return due;
    const lag = due - frames;
    if (debug) { const s = Math.floor(due / 12000); this.lags ??= []; this.lags[s] = Math.min(this.lags[s] ?? Infinity, Math.round(lag)); }
    this.leastLag = Math.min(this.leastLag, lag);
    return due;
  }
  // Until the recording has run long enough for its lag to be known.
  async steady() {
    while (this.frames() < rate) await sleep(20);
    await sleep(500);
  }
  frameOf(due) { return Math.max(0, Math.round(due - this.leastLag)); }
}

// utime + stime of a process, in clock ticks (100 a second on Linux).
function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch { return null; }  // ended meanwhile
}

// The browser's processes, each with its kind (--type=renderer, gpu-process, utility...).
function processesUnder(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e))) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* ended meanwhile */ }
  }
  const found = [];
  const walk = (pid) => {
    let kind = 'browser';
    try {
      // Chromium rewrites its children's command lines as one string: split at spaces too.
      const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      const type = args.find((a) => a.startsWith('--type='));
      const service = args.find((a) => a.startsWith('--utility-sub-type='));
      if (type) kind = type.slice(7) + (service ? `:${service.split('=')[1]}` : '');
    } catch { /* ended meanwhile */ }
    found.push({ pid, kind });
    (children.get(pid) || []).forEach(walk);
  };
  walk(root);
  return found;
}

// Each kind's CPU over `seconds`, as % of one core.
async function cpuOver(browser, seconds) {
  const processes = processesUnder(browser.process().pid);
  const before = processes.map((p) => cpuTicks(p.pid));
  const started = performance.now();
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - started) / 1000;
  const byKind = {};
  processes.forEach((p, i) => {
    const after = cpuTicks(p.pid);
    if (after === null || before[i] === null) return;
    const kind = /^utility:.*audio/i.test(p.kind) ? 'audio' : p.kind.replace(/:.*/, '');
    byKind[kind] = (byKind[kind] || 0) + (after - before[i]);
  });
  const percent = (ticks) => (ticks / 100 / elapsed) * 100;
  return Object.fromEntries(Object.entries(byKind).map(([k, t]) => [k, percent(t)]));
}

// The first visit: load, the first key, the jingle heard, the first item.
async function firstVisit(browser) {
  const heard = new TimedRecording();
  const { page, close } = await openPage(browser, site);
  await readyForTheFirstKey(page);
  figure('load_to_ready_ms', (await page.evaluate(() => performance.now())).toFixed(0));
  const trace = new TraceReader(page);
  await heard.steady();
  const sentAt = performance.now();
  const due = heard.sample();
  await press(page, 'Enter');
  const jingle = await trace.await('play2D zenemotor hangok/zene/szignal.mp3', 20000);
  figure('key_to_jingle_line_ms', (performance.now() - sentAt).toFixed(0));
  figure('jingle_line_in_trace_ms', jingle.ms);  // of it, the program's own start, by its clock
  const item = await toMainMenu(trace);
  const itemSeen = performance.now();
  const itemDue = heard.sample();
  figure('key_to_menu_item_ms', (itemSeen - sentAt).toFixed(0));
  figure('load_to_menu_item_ms', (await page.evaluate(() => performance.now())).toFixed(0));
  figure('jingle_ms', item.ms - jingle.ms);
  await sleep(1000);
  await heard.stop();
  const first = onsetAfter(heard, heard.frameOf(due), 10 * rate);
  if (debug) {
    console.error(`first key at frame ${heard.frameOf(due)} of ${heard.left.length}; lag ${heard.leastLag}`);
    envelope(heard, heard.frameOf(due) - 0.2 * rate, heard.frameOf(due) + 3 * rate);
  }
  if (first !== null) figure('key_to_first_sound_ms', first.toFixed(0));
  // The item's own onset, looked for from shortly before the jingle's end (by the game's clock).
  if (first !== null) {
    const before = first + item.ms - jingle.ms - 300;
    const jingleEnd = heard.frameOf(due) + (before * rate) / 1000;
    const spoken = onsetAfter(heard, jingleEnd, rate);
    if (debug) envelope(heard, jingleEnd - 0.5 * rate, jingleEnd + rate);
    if (spoken !== null) figure('key_to_menu_item_heard_ms', (before + spoken).toFixed(0));
  }
  return { page, trace, close };
}

// Key to ear in the main menu: Down and Up at random moments, each item's onset.
async function keyToEar(page, trace) {
  const heard = new TimedRecording();
  await heard.steady();
  const dues = [];
  for (let i = 0; i < keys; ++i) {
    await sleep(1700 + Math.random() * 600);  // the item before has ended
    heard.sample();
    dues.push(heard.sample());
    await press(page, i % 2 ? 'ArrowUp' : 'ArrowDown');
    await trace.await(i % 2 ? `${menu}ujjatek.wav` : `${menu}hangszoroteszt.wav`);
    heard.sample();
  }
  await sleep(1200);
  await heard.stop();
  const delays = dues.map((due) => onsetAfter(heard, heard.frameOf(due)));
  const found = delays.filter((d) => d !== null);
  if (debug) {
    console.error(`least lag every 250 ms: ${heard.lags.join(' ')}`);
    console.error(`key to ear, each key: ${delays.map((d) => (d === null ? 'none' : d.toFixed(0))).join(' ')}`);
    delays.forEach((d, i) => { if (d === null) envelope(heard, heard.frameOf(dues[i]) - 0.1 * rate, heard.frameOf(dues[i]) + 0.7 * rate); });
  }
  figure('ear_keys', delays.length);
  figure('ear_heard', found.length);
  figure('ear_recorder_lag_ms', ((heard.leastLag * 1000) / rate).toFixed(1));
  if (found.length) {
    figure('ear_p50_ms', percentile(found, 50).toFixed(1));
    figure('ear_p99_ms', percentile(found, 99).toFixed(1));
    figure('ear_max_ms', Math.max(...found).toFixed(1));
  }
}

const browser = await launchChromium();
try {
  const visit = await firstVisit(browser);
  await sleep(2000);  // the item's speech over
  const cpu = await cpuOver(browser, idleSeconds);
  const total = Object.values(cpu).reduce((a, b) => a + b, 0);
  figure('idle_cpu_total_pct', total.toFixed(2));
  for (const [kind, percent] of Object.entries(cpu)) figure(`idle_cpu_${kind}_pct`, percent.toFixed(2));
  await visit.close();

  // The menu's items over quiet music, as a player who turned it down hears them.
  const { page, close } = await openPage(browser, site, { beforeLoad: () => localStorage.setItem(
    'vaksotet.settings', JSON.stringify({ lang: 'hu', musicVolume: -40, speechVolume: 0, effectsVolume: 0, hrtf: 'off' })) });
  await readyForTheFirstKey(page);
  const trace = new TraceReader(page);
  await press(page, 'Enter');
  await toMainMenu(trace);
  await keyToEar(page, trace);
  await close();
} finally {
  await browser.close();
}
