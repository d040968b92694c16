// The page's figures in headless Chromium, driven by tests/web's harness:
//   the first visit (no cache): load to ready for the first key, the first
//     key to the first sound heard and to the main menu's first item;
//   CPU while the main menu waits, every Chromium process's, over 10 s, and beside
//     it the same browser playing one plain looped sound;
//   key to ear in the main menu: trusted keys (DevTools' Input.dispatchKeyEvent)
//     at random moments, each item's onset found in the private sink's recording,
//     with the game's low latency and with the browser's own; and the same keys
//     to the Linux program in a pseudo-terminal on the same server;
//   Chromium's own playback figures (underruns, its output queue) for both visits;
//   a whole game played in the page by the ear player (tests/web/ear_cases.mjs).
// Prints "figure <name> <value>" lines; bench/web/run starts the sink and the server.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { launchChromium, openPage, until, press, TraceReader, sleep, scratch } from '../../tests/web/harness.mjs';
import { readyForTheFirstKey, toMainMenu, Recording, onsetAfter, percentile } from '../../tests/web/game_cases.mjs';
import { playByEar } from '../../tests/web/ear_cases.mjs';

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
// bursts, so the frames on disk lag behind now by a varying amount, and the
// sink's clock drifts from this one's (a few ms a minute). The least lag seen
// within two seconds of a moment (after the first half second, which comes in
// a burst ahead of it) stands for "on time" there; the moment's frame is then
// its time since the start less that lag, so one slow write does not shift it.
class TimedRecording extends Recording {
  constructor() {
    super();
    this.start = performance.now();
    this.lags = [];  // [due, lag] pairs
    this.sampler = setInterval(() => this.sample(), 3);
  }
  stop() { clearInterval(this.sampler); return super.stop(); }
  sample() {
    const due = ((performance.now() - this.start) * rate) / 1000;
    const frames = this.frames();
    // The server hands over its first frames in a burst ahead of the steady lag.
    if (frames >= rate / 2) this.lags.push([due, due - frames]);
    return due;
  }
  // Until the recording has run long enough for its lag to be known.
  async steady() {
    while (this.frames() < rate) await sleep(20);
    await sleep(500);
  }
  leastLagNear(due) {
    let least = Infinity;
    for (const [at, lag] of this.lags) if (Math.abs(at - due) <= 2 * rate) least = Math.min(least, lag);
    return least;
  }
  frameOf(due) { return Math.max(0, Math.round(due - this.leastLagNear(due))); }
  // How far the least lag moved from the first seconds to the last: the clocks' drift.
  driftMs() {
    if (this.lags.length < 2) return 0;
    const first = this.leastLagNear(this.lags[0][0]), last = this.leastLagNear(this.lags.at(-1)[0]);
    return ((first - last) * 1000) / rate;
  }
}

// The program's AudioContext (the page makes no other), kept where the bench
// can read Chromium's playback figures from it: underruns, and the latency it reckons.
function keepTheAudioContext() {
  const Made = window.AudioContext;
  const Kept = function (options) { const context = new Made(options); window.benchAudioContext = context; return context; };
  Kept.prototype = Made.prototype;
  window.AudioContext = Kept;
}

async function playbackFigures(page, name) {
  const stats = await page.evaluate(() => {
    const s = window.benchAudioContext && window.benchAudioContext.playbackStats;
    return s ? { underruns: s.underrunEvents, underrunMs: s.underrunDuration * 1000, seconds: s.totalDuration,
                 latencyMs: s.averageLatency * 1000, baseMs: window.benchAudioContext.baseLatency * 1000 } : null;
  });
  if (!stats) return;
  figure(`${name}_underruns`, stats.underruns);
  figure(`${name}_underrun_ms`, stats.underrunMs.toFixed(1));
  figure(`${name}_played_s`, stats.seconds.toFixed(1));
  figure(`${name}_chromium_latency_ms`, stats.latencyMs.toFixed(1));
  figure(`${name}_base_latency_ms`, stats.baseMs.toFixed(1));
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

const sum = (parts) => Object.values(parts).reduce((a, b) => a + b, 0);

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

// For comparison, what any sound costs in this browser: one looped buffer
// through a plain AudioContext with the page's latency hint, and nothing else.
async function plainSoundCpu(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto('about:blank');
  // Sound may start only after a key, as in the game's page.
  await page.evaluate(() => document.addEventListener('keydown', () => {
    const audio = new AudioContext({ latencyHint: 0 });
    const buffer = audio.createBuffer(2, audio.sampleRate, audio.sampleRate);
    for (let channel = 0; channel < 2; ++channel) {
      const samples = buffer.getChannelData(channel);
      for (let i = 0; i < samples.length; ++i) samples[i] = 0.05 * Math.sin((2 * Math.PI * 220 * i) / audio.sampleRate);
    }
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(audio.destination);
    source.start();
    window.plainSound = audio;
  }, { once: true }));
  await press(page, 'Shift');
  await until(page, () => window.plainSound && window.plainSound.state === 'running', null, 'the plain sound running');
  await sleep(1000);
  const cpu = await cpuOver(browser, idleSeconds);
  await context.close();
  return sum(cpu);
}

// The first visit: load, the first key, the jingle heard, the first item.
async function firstVisit(browser) {
  const heard = new TimedRecording();
  const { page, close } = await openPage(browser, site, { beforeLoad: keepTheAudioContext });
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
  figure('key_to_menu_item_ms', (performance.now() - sentAt).toFixed(0));
  figure('load_to_menu_item_ms', (await page.evaluate(() => performance.now())).toFixed(0));
  figure('jingle_ms', item.ms - jingle.ms);
  await sleep(1000);
  await heard.stop();
  const first = onsetAfter(heard, heard.frameOf(due), 10 * rate);
  if (debug) {
    console.error(`first key at frame ${heard.frameOf(due)} of ${heard.left.length}; lag ${heard.leastLagNear(due)}`);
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
  return { page, close };
}

// Key to ear in the main menu: Down and Up at random moments, each item's
// onset; `name` prefixes the figures, `pressKey` sends the key.
async function keyToEar(name, pressKey, trace) {
  const heard = new TimedRecording();
  await heard.steady();
  const dues = [];
  for (let i = 0; i < keys; ++i) {
    await sleep(1700 + Math.random() * 600);  // the item before has ended
    dues.push(heard.sample());
    await pressKey(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await trace.await(i % 2 ? `${menu}ujjatek.wav` : `${menu}hangszoroteszt.wav`);
  }
  await sleep(1200);
  await heard.stop();
  const delays = dues.map((due) => onsetAfter(heard, heard.frameOf(due)));
  const found = delays.filter((d) => d !== null);
  if (debug) {
    const everySecond = heard.lags.filter(([due], i, all) => i === 0 || Math.floor(due / rate) !== Math.floor(all[i - 1][0] / rate));
    console.error(`${name}: least lag near each second: ${everySecond.map(([due]) => Math.round(heard.leastLagNear(due))).join(' ')}`);
    console.error(`${name}: key to ear, each key: ${delays.map((d) => (d === null ? 'none' : d.toFixed(0))).join(' ')}`);
    delays.forEach((d, i) => { if (d === null) envelope(heard, heard.frameOf(dues[i]) - 0.1 * rate, heard.frameOf(dues[i]) + 0.7 * rate); });
  }
  figure(`${name}_keys`, delays.length);
  figure(`${name}_heard`, found.length);
  figure(`${name}_clock_drift_ms`, heard.driftMs().toFixed(1));
  if (found.length) {
    figure(`${name}_p50_ms`, percentile(found, 50).toFixed(1));
    figure(`${name}_p99_ms`, percentile(found, 99).toFixed(1));
    figure(`${name}_max_ms`, Math.max(...found).toFixed(1));
  }
}

// The Linux program's trace, read from its file as it grows.
class FileTrace extends TraceReader {
  constructor(file) { super(null); this.file = file; }
  async refresh() {
    const text = fs.existsSync(this.file) ? fs.readFileSync(this.file, 'utf8') : '';
    this.lines = text.slice(0, text.lastIndexOf('\n') + 1).split('\n').slice(0, -1);
    return this.lines;
  }
}

// The same keys to the Linux program on the same server, measured alike: it
// plays in a pseudo-terminal (Python's pty), with the page's settings, on
// OpenAL Soft's PulseAudio output as a player's desktop runs it.
async function linuxKeyToEar() {
  const traceFile = path.join(scratch, 'linux.trace');
  const options = ['--lang=hu', '--music-volume=-40', '--speech-volume=0', '--effects-volume=0', '--hrtf=off'];
  const terminal = spawn('python3', ['-c', 'import pty, sys; pty.spawn(sys.argv[1:])', process.env.VAKSOTET_PROGRAM,
                                     ...options],
                         { cwd: process.env.VAKSOTET_SOURCE_DIR, stdio: ['pipe', 'ignore', 'inherit'],
                           env: { ...process.env, VAKSOTET_TRACE: traceFile, ALSOFT_DRIVERS: 'pulse' } });
  const ended = new Promise((resolve) => terminal.on('exit', resolve));
  try {
    const trace = new FileTrace(traceFile);
    await toMainMenu(trace);
    await sleep(2000);  // the item's speech over
    const arrows = { ArrowUp: '\x1b[A', ArrowDown: '\x1b[B' };
    await keyToEar('linux_ear', async (key) => { terminal.stdin.write(arrows[key]); }, trace);
  } finally {
    terminal.stdin.end();
    terminal.kill('SIGTERM');  // the terminal goes, and the program with it (SIGHUP)
    await ended;
  }
}

const browser = await launchChromium();
try {
  const visit = await firstVisit(browser);
  await playbackFigures(visit.page, 'visit');
  await sleep(2000);  // the item's speech over
  const cpu = await cpuOver(browser, idleSeconds);
  figure('idle_cpu_total_pct', sum(cpu).toFixed(2));
  for (const [kind, percent] of Object.entries(cpu)) figure(`idle_cpu_${kind}_pct`, percent.toFixed(2));
  await visit.close();
  figure('plain_sound_cpu_total_pct', (await plainSoundCpu(browser)).toFixed(2));

  // The menu's items over quiet music, as a player who turned it down hears
  // them: with the game's low latency (its default), then the browser's own.
  for (const [name, latency] of [['ear', 'low'], ['ear_normal', 'normal']]) {
    const { page, close } = await openPage(browser, site, { beforeLoad: [(l) => localStorage.setItem('vaksotet.settings',
      JSON.stringify({ lang: 'hu', musicVolume: -40, speechVolume: 0, effectsVolume: 0, hrtf: 'off', latency: l })),
      keepTheAudioContext], beforeLoadArgs: [latency] });
    await readyForTheFirstKey(page);
    const trace = new TraceReader(page);
    await press(page, 'Enter');
    await toMainMenu(trace);
    await keyToEar(name, (key) => press(page, key), trace);
    await playbackFigures(page, name);
    await close();
  }
  await linuxKeyToEar();
} finally {
  await browser.close();
}

// A whole game by ear in the page, HRTF off, from the first key to the result.
{
  const started = Date.now();
  const { referee, done } = await playByEar({ patienceMs: 30 * 60000 });
  figure('ear_game_ending', referee.ending ?? (done ? 'unknown' : 'none'));
  figure('ear_game_killed', referee.kills);
  figure('ear_game_met', referee.met.length);
  figure('ear_game_lives_lost', referee.livesLost);
  figure('ear_game_reaction_median_ms', referee.reactionMedian() ?? 'n/a');
  figure('ear_game_minutes', ((Date.now() - started) / 60000).toFixed(1));
}
