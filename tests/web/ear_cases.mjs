// The project's ear player (tests/ear, through the build's ear_bridge) at the
// page: it hears only what the page plays, recorded from a sink of its own,
// and reads only the live region's lines; its keys reach the page as trusted
// events. The trace is the referee's alone. Its own Chromium plays to the
// sink "ear", so it can listen while the other game cases play side by side.
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { spawn } from 'node:child_process';
import { launchChromium, press, sleep, check, Failure, TraceReader, pageState, traceEnd } from './harness.mjs';
import { startGame, figures } from './game_cases.mjs';

const keyOfCodes = {
  '224 72': 'ArrowUp', '224 80': 'ArrowDown', '224 75': 'ArrowLeft', '224 77': 'ArrowRight',
  13: 'Enter', 27: 'Escape', 32: 'Space', 107: 'k', 52: '4',
};
const kMonster = 'play3D szornymotor hangok/szorny.wav';
const kKilled = 'play2D effektmotor hangok/szornyhalal1.wav';
const kLifeLost = 'play2D effektmotor hangok/halal.wav';
const kEndings = { good: 'play2D szornymotor hangok/zene/outro_joveg.mp3', bad: 'play2D szornymotor hangok/zene/outro_rosszveg.mp3' };
const kReactionMs = 150;  // tests/ear's hands answer no sooner
const kRecentLines = 25;  // the trace's end that a failure's account shows
// The arrow that turns the player towards a growl on each side, as the
// referee writes an arrow: 1000 plus the code after its 224.
const kTurnTowards = { left: 1075, right: 1077 };
// What the ear player hears: the mix at the design's volumes, HRTF off (the
// side by equal-power panning, as its ear was tuned), the shortest queue.
const kEarSettings = { lang: 'hu', musicVolume: 0, speechVolume: 0, effectsVolume: 0, hrtf: 'off', latency: 'low' };
// A key's sound back in the recording: the recorder's 10 ms, the key's way to
// the page, and Chromium's output (23-31 ms measured by bench/web).
const kHandToEarMs = 60;

// The referee: the monsters met, on which side, killed or not, how soon after
// each growl began the first key right for its side came, and the ending.
class Referee {
  constructor() {
    Object.assign(this, { read: 0, met: [], kills: 0, livesLost: 0, reactions: [], prefixed: false, ending: null,
                          recent: [] });
  }
  // The trace's lines from `this.read` on.
  follow(lines) {
    this.recent = [...this.recent, ...lines].slice(-kRecentLines);
    for (const line of lines) {
      ++this.read;
      const ms = TraceReader.msOf(line), text = TraceReader.textOf(line);
      const monster = this.met.at(-1);
      if (text.startsWith(kMonster)) {
        this.met.push({ handle: / #(\d+)$/.exec(text)?.[1], side: null, ms, answered: false, killed: false,
                       firstTurn: null });
      } else if (monster && monster.side === null && text.startsWith(`setPosition #${monster.handle} `)) {
        // Where the game placed it first: the side its growl is heard on.
        const x = Number(/ (-?[\d.e-]+),/.exec(text)[1]);
        monster.side = x < -1 ? 'left' : x > 1 ? 'right' : 'ahead or behind';
      } else if (text.startsWith(kKilled)) {
        ++this.kills;
        if (monster) monster.killed = true;
      } else if (text.startsWith(kLifeLost)) {
        ++this.livesLost;
      } else if (text.startsWith(kEndings.good) || text.startsWith(kEndings.bad)) {
        this.ending = text.startsWith(kEndings.good) ? 'good' : 'bad';
      } else if (text.startsWith('key ')) {
        const code = Number(text.slice(4));
        if (!this.prefixed && code === 224) { this.prefixed = true; continue; }  // the arrows' first code
        const key = this.prefixed ? 1000 + code : code;
        this.prefixed = false;
        if (!monster || monster.killed) continue;
        if (key === kTurnTowards.left || key === kTurnTowards.right) monster.firstTurn ??= key;
        if (!monster.answered && key === kTurnTowards[monster.side]) {
          monster.answered = true;
          this.reactions.push(ms - monster.ms);
        }
      }
    }
  }
  killedOn(side) { return this.met.filter((m) => m.killed && m.side === side).length; }
  sidedKills() { return this.killedOn('left') + this.killedOn('right'); }
  // Monsters met on a side whose first turn went the other way.
  turnedAway() {
    return this.met.filter((m) => m.side in kTurnTowards && m.firstTurn !== null &&
                                  m.firstTurn !== kTurnTowards[m.side]).length;
  }
  reactionMedian() { return [...this.reactions].sort((a, b) => a - b)[this.reactions.length >> 1]; }
  describe() {
    const sorted = [...this.reactions].sort((a, b) => a - b);
    return `${this.ending ? `the ${this.ending} ending, ` : ''}${this.kills} killed of ${this.met.length} met ` +
           `(${this.killedOn('left')} on the left, ${this.killedOn('right')} on the right), ` +
           `${this.livesLost} lives lost, ${this.turnedAway()} first turns away from a growl's side, ` +
           `reaction to a growl on a side median ${this.reactionMedian() ?? '-'} ms, ` +
           `least ${sorted[0] ?? '-'} ms, most ${sorted.at(-1) ?? '-'} ms`;
  }
}

// The bridge's input: a tag byte, a 32-bit little-endian length, the bytes.
function sendRecord(bridge, tag, payload) {
  const header = Buffer.alloc(5);
  header.write(tag, 0, 'latin1');
  header.writeUInt32LE(payload.length, 1);
  bridge.stdin.write(Buffer.concat([header, payload]));
}

// Plays the page by ear from the first key until `enough(referee)` says so,
// the bridge is done (it read the game's result), or `patienceMs` pass.
// What the referee saw, the player's diary, and the page's state at the end.
export async function playByEar({ settings = kEarSettings, enough = () => false, patienceMs }) {
  check(fs.existsSync(process.env.VAKSOTET_EAR_BRIDGE ?? ''),
        `no ear player's bridge at "${process.env.VAKSOTET_EAR_BRIDGE}" (the Linux build's tests/ear_bridge)`);
  const browser = await launchChromium({ sink: 'ear' });
  const bridge = spawn(process.env.VAKSOTET_EAR_BRIDGE, [`--hand-to-ear-ms=${kHandToEarMs}`,
                                                       path.join(process.env.VAKSOTET_SOURCE_DIR, 'hangok')],
                       { stdio: ['pipe', 'pipe', 'pipe'] });
  const parec = spawn('parec', ['--device=ear.monitor', '--raw', '--format=float32le', '--rate=48000',
                                '--channels=2', '--latency-msec=10'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let diary = '', done = false, ended = false, fault = null, state = 'no page';
  bridge.stderr.on('data', (d) => { diary += d; });
  bridge.stdin.on('error', () => {});  // it may end first, once it has read the result
  bridge.on('exit', () => { ended = true; });
  let rest = Buffer.alloc(0);
  parec.stdout.on('data', (chunk) => {
    const all = Buffer.concat([rest, chunk]);
    const whole = all.length - (all.length % 8);  // whole stereo frames only
    if (!ended) sendRecord(bridge, 'A', all.subarray(0, whole));
    rest = all.subarray(whole);
  });

  const referee = new Referee();
  let game = null;
  try {
    game = await startGame(browser, { settings });
    const { page } = game;
    let pressing = Promise.resolve();
    readline.createInterface({ input: bridge.stdout }).on('line', (line) => {
      if (line === 'done') { done = true; return; }
      const key = keyOfCodes[line];
      if (!key) { fault ??= `the ear player pressed codes "${line}", which no key here gives`; return; }
      pressing = pressing.then(() => press(page, key)).catch((e) => { fault ??= `${e}`; });
    });
    const deadline = Date.now() + patienceMs;
    for (let linesRead = 0; !done && !ended && !fault && Date.now() < deadline;) {
      const { lines, trace } = await page.evaluate((n, t) => ({
        lines: [...document.querySelectorAll('#log p')].slice(n).map((p) => p.textContent),
        trace: window.vaksotet.trace.slice(t),
      }), linesRead, referee.read);
      for (const line of lines) sendRecord(bridge, 'L', Buffer.from(line, 'utf8'));
      linesRead += lines.length;
      referee.follow(trace);
      if (enough(referee)) break;
      await sleep(50);
    }
    await pressing;
  } finally {
    parec.kill('SIGTERM');
    bridge.stdin.end();
    await new Promise((resolve) => (ended ? resolve() : bridge.on('exit', resolve)));
    if (game) {
      state = await pageState(game.page);
      await game.close();
    }
    await browser.close();
  }
  check(!fault, () => fault);
  return { referee, done, diary, state };
}

// Monsters met ahead are found by the radar alone: the side is what is on
// trial. Which sides come depends on where the player faces (a monster is
// placed on one of three of the four sides of a fixed round), so a run may
// meet dozens on one side before one on the other: each side met must be
// turned to first, and at least two must come.
const kKillsInCheck = 6;
const kSidedKillsInCheck = 2;

export const earCases = [
  {
    name: 'game: the ear player, hearing only the page\'s sound and reading only its lines, kills monsters and turns first towards each growl on a side (private PulseAudio, a sink of its own)',
    parallel: true,
    async run() {
      const { referee, diary, state } = await playByEar({
        enough: (r) => r.livesLost > 0 || r.turnedAway() > 0 ||
                       (r.kills >= kKillsInCheck && r.sidedKills() >= kSidedKillsInCheck),
        patienceMs: 240000,
      });
      figures['the ear player in the page'] = referee.describe();
      const diaryEnd = diary.trimEnd().split('\n').slice(-25).join('\n');
      const failed = (why) => new Failure(`${why}: ${referee.describe()}; ${state}\n${diaryEnd}\n` +
                                          `    the trace's end:\n${traceEnd(referee.recent, kRecentLines)}`);
      if (referee.livesLost > 0) throw failed('a life was lost');
      if (referee.turnedAway() > 0) throw failed('it turned away from a growl on a side');
      if (referee.kills < kKillsInCheck || referee.sidedKills() < kSidedKillsInCheck)
        throw failed('not enough monsters killed in 4 minutes');
      if (Math.min(...referee.reactions) < kReactionMs) throw failed('a key came sooner than a person could answer');
    },
  },
];
