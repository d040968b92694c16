// What the web cases share: one headless Chromium (Debian's, with a profile of
// the run's own and its sound to the run's private PulseAudio), a fresh
// browser context per case, trusted keys, and readers of the page's trace,
// live region and accessibility tree.
import puppeteer from 'puppeteer-core';
import path from 'node:path';

export const base = process.env.VAKSOTET_WEB_BASE;
export const scratch = process.env.VAKSOTET_WEB_SCRATCH;
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Failure extends Error {}
export function check(condition, message) {
  if (!condition) throw new Failure(typeof message === 'function' ? message() : message);
}
export function checkEqual(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, () => `${what}: expected ${e}, got ${a}`);
}

// Its sound goes to the private server's default sink, or to `sink`.
export async function launchChromium({ args = [], sink = null } = {}) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(scratch, `profile-${Date.now()}-${Math.random().toString(36).slice(2)}`),
    // Puppeteer mutes a headless browser: the sound is what some cases listen to.
    ignoreDefaultArgs: ['--mute-audio'],
    args: ['--no-sandbox', ...args],
    env: { ...process.env, HOME: path.join(scratch, 'home'), ...(sink ? { PULSE_SINK: sink } : {}) },
  });
}

// A page of its own in a context of its own (its own storage), at `url`;
// `beforeLoad` (a function or a list of them) runs in it before its own
// scripts, each given `beforeLoadArgs`.
export async function openPage(browser, url, { beforeLoad, beforeLoadArgs = [] } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`    page error: ${e.message}`));
  for (const script of [beforeLoad ?? []].flat()) await page.evaluateOnNewDocument(script, ...beforeLoadArgs);
  await page.goto(url, { waitUntil: 'load' });
  return { context, page, close: () => context.close() };
}

// The lines of the live region, as the page shows them.
export const logLines = (page) => page.$$eval('#log p', (ps) => ps.map((p) => p.textContent));

// Waits until `probe` (run in the page) gives a truthy value; that value.
export async function until(page, probe, arg, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(probe, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Failure(`no ${what} within ${timeout} ms`);
    await sleep(10);
  }
}

export const waitForLine = (page, text, timeout) =>
  until(page, (t) => [...document.querySelectorAll('#log p')].some((p) => p.textContent === t), text,
        `line "${text}" in the live region`, timeout);

// A key pressed as a person presses it: a trusted keyDown then keyUp.
export async function press(page, key, options) {
  await page.keyboard.press(key, options);
}

// A key outside puppeteer's US layout (é, ö): its raw DevTools events.
export async function pressText(page, text, code) {
  const client = await page.createCDPSession();
  await client.send('Input.dispatchKeyEvent', { type: 'keyDown', key: text, code, text, unmodifiedText: text });
  await client.send('Input.dispatchKeyEvent', { type: 'keyUp', key: text, code });
  await client.detach();
}

// The page's trace read as it grows: a cursor that waits for the next line
// that begins (after its time) with one of the prefixes, as the terminal
// tests read the program's trace file.
export class TraceReader {
  constructor(page) { this.page = page; this.lines = []; this.cursor = 0; }
  async refresh() {
    const more = await this.page.evaluate((n) => window.vaksotet.trace.slice(n), this.lines.length);
    if (more.length) this.lines.push(...more);
    return this.lines;
  }
  static textOf(line) { return line.slice(line.indexOf(' ') + 1); }
  static msOf(line) { return Number(line.slice(0, line.indexOf(' '))); }
  // Skips to the end: the next wait reads only lines yet to come.
  async skipAll() { await this.refresh(); this.cursor = this.lines.length; }
  async await(prefixes, timeout = 20000) {
    if (typeof prefixes === 'string') prefixes = [prefixes];
    const deadline = Date.now() + timeout;
    for (;;) {
      await this.refresh();
      for (; this.cursor < this.lines.length; ++this.cursor) {
        const text = TraceReader.textOf(this.lines[this.cursor]);
        if (prefixes.some((p) => text.startsWith(p))) return { text, ms: TraceReader.msOf(this.lines[this.cursor++]) };
      }
      if (Date.now() > deadline) {
        throw new Failure(`no trace line of ${JSON.stringify(prefixes)}; ${await pageState(this.page)}; ` +
                          `the trace's end:\n${traceEnd(this.lines, 30)}`);
      }
      await sleep(5);
    }
  }
  count(prefix) { return this.lines.filter((l) => TraceReader.textOf(l).startsWith(prefix)).length; }
}

// The trace's last `count` lines, indented under a failure's account.
export const traceEnd = (lines, count) => lines.slice(-count).map((l) => `      ${l}`).join('\n');

// What the page says of itself, for a failure's account: a game that stands
// still because its page is hidden looks like one that hangs.
export async function pageState(page) {
  try {
    return await page.evaluate(() => {
      const lastLine = document.querySelector('#log p:last-of-type')?.textContent ?? '';
      return `the page ${document.visibilityState}, ${document.hasFocus() ? 'focused' : 'not focused'}, ` +
             `status ${JSON.stringify(window.vaksotet?.status)}, ${window.vaksotet?.trace?.length ?? 0} trace ` +
             `lines, the log's last line "${lastLine}"`;
    });
  } catch (e) {
    return `the page does not answer (${e.message})`;
  }
}

// The accessibility tree as Chromium gives it to screen readers.
export async function axTree(page) {
  const client = await page.createCDPSession();
  const { nodes } = await client.send('Accessibility.getFullAXTree');
  await client.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({
    id: n.nodeId, parent: n.parentId, children: n.childIds || [],
    role: n.role && n.role.value, name: n.name && n.name.value,
    focused: (n.properties || []).some((p) => p.name === 'focused' && p.value.value),
    live: ((n.properties || []).find((p) => p.name === 'live') || { value: {} }).value.value,
  }));
}

// The texts of the tree under a node, in order.
export function textsUnder(nodes, node) {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const texts = [];
  const walk = (n) => {
    if (!n) return;
    if (n.role === 'paragraph') { texts.push(n.name || collect(n)); return; }
    n.children.forEach((c) => walk(byId.get(c)));
  };
  const collect = (n) => n.children.map((c) => byId.get(c)).filter(Boolean)
    .map((c) => (c.role === 'StaticText' ? c.name : collect(c))).join('');
  walk(node);
  return texts;
}
