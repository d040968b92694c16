// The web leg's cases, in one headless Chromium: the page's own (with the
// stand-in program) and the game's (with the real program). Each case has a
// browser context of its own; a failed case is reported and the next runs.
// Arguments: parts of case names to run only those.
import { launchChromium, Failure } from './harness.mjs';
import { pageCases } from './page_cases.mjs';
import { gameCases } from './game_cases.mjs';

const wanted = process.argv.slice(2);
const cases = [...pageCases, ...gameCases].filter((c) => !wanted.length || wanted.some((w) => c.name.includes(w)));
const browser = await launchChromium();
let failed = 0;
for (const c of cases) {
  const started = Date.now();
  try {
    await c.run(browser);
    console.log(`PASS ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    console.log(`    ${e instanceof Failure ? e.message : e.stack}`);
  }
}
await browser.close();
console.log(`web: ${cases.length - failed} of ${cases.length} cases passed`);
process.exit(failed ? 1 : 0);
