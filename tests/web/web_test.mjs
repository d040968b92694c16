// The web leg's cases, in one headless Chromium: the page's own (with the
// stand-in program) and the game's (with the real program). Each case has a
// browser context of its own; a failed case is reported and the next runs.
// The game's cases that only wait on the game's clock run side by side, and
// the ear player's beside them (in a Chromium of its own, on a sink of its
// own); the one that listens to the default sink runs alone.
// Arguments: parts of case names to run only those.
import { launchChromium, Failure } from './harness.mjs';
import { pageCases } from './page_cases.mjs';
import { gameCases, figures } from './game_cases.mjs';
import { earCases } from './ear_cases.mjs';

const wanted = process.argv.slice(2);
const chosen = (c) => !wanted.length || wanted.some((w) => c.name.includes(w));
const all = [...pageCases, ...gameCases, ...earCases].filter(chosen);
const browser = await launchChromium();
let failed = 0;

async function runCase(c) {
  const started = Date.now();
  const took = () => `${((Date.now() - started) / 1000).toFixed(1)} s`;
  try {
    await c.run(browser);
    console.log(`PASS ${c.name} (${took()})`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${c.name} (${took()})\n    ${e instanceof Failure ? e.message : e.stack}`);
  }
}

for (const c of all.filter((c) => !c.parallel && pageCases.includes(c))) await runCase(c);
await Promise.all(all.filter((c) => c.parallel).map(runCase));
for (const c of all.filter((c) => !c.parallel && !pageCases.includes(c))) await runCase(c);
await browser.close();
for (const [what, value] of Object.entries(figures)) console.log(`figure: ${what}: ${value}`);
console.log(`web: ${all.length - failed} of ${all.length} cases passed`);
process.exit(failed ? 1 : 0);
