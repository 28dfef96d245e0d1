// Measures the page in the system's headless Chromium: frames per second at
// the default pace and at max, and polls per second at max beside the native
// headless program's (its --stats) for the same board; at the title and at
// the default pace also the share of a core that the page's renderer process
// and the whole browser take, from utime + stime in /proc.
//
//   node web/test/measure.mjs --site build/web/site --native build/release/quolbrin [--seconds 5]
import { spawnSync } from 'node:child_process';
import { accessSync, constants, readFileSync, readdirSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error(`missing ${name}`);
  return fallback;
}

function onPath(program) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    try {
      accessSync(join(folder, program), constants.X_OK);
      return join(folder, program);
    } catch {}
  }
  throw new Error(`${program} is not on PATH`);
}

const seconds = Number(option('--seconds', '5'));
const native = option('--native');
const server = await serve(option('--site'));
const browser = await chromium.launch({
  executablePath: onPath('chromium'),
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});

// utime + stime in clock ticks of the browser's processes (all that descend
// from this script's, which is not counted), by process id, with whether
// each is a renderer.
function browserTicks() {
  const parents = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {}
  }
  const root = process.pid;
  const within = (pid) => {
    for (let p = parents.get(pid) || 0; p > 1; p = parents.get(p) || 0) if (p === root) return true;
    return false;
  };
  const found = new Map();
  for (const [pid, t] of ticks) {
    if (!within(pid)) continue;
    let renderer = false;
    try {
      renderer = readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
    } catch {}
    found.set(pid, { ticks: t, renderer });
  }
  return found;
}

const clockTicks = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;

// `frames`: how many frames to wait for before measuring; the title shows
// only a few and then waits for a key.
async function measure(query, frames = 30) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.goto(server.url + query);
  await page.waitForFunction((least) => window.quolbrin && window.quolbrin.stats().frames > least, frames,
                             { timeout: 30000 });
  await page.waitForTimeout(500);
  const a = await page.evaluate(() => window.quolbrin.stats());
  const before = browserTicks();
  await page.waitForTimeout(seconds * 1000);
  const b = await page.evaluate(() => window.quolbrin.stats());
  const after = browserTicks();
  await page.close();
  const elapsed = (b.time - a.time) / 1000;
  // The renderer that worked hardest is the page's; the others are idle.
  let whole = 0, renderer = 0;
  for (const [pid, t] of after) {
    const spent = t.ticks - (before.has(pid) ? before.get(pid).ticks : 0);
    whole += spent;
    if (t.renderer) renderer = Math.max(renderer, spent);
  }
  const share = (spent) => (100 * spent) / clockTicks / elapsed;
  return {
    fps: (b.frames - a.frames) / elapsed,
    pollsPerSecond: (b.polls - a.polls) / elapsed,
    polls: b.polls,
    rendererShare: share(renderer),
    browserShare: share(whole),
  };
}

const paced = await measure('?clock=12:00:00&keys=0');
const title = await measure('?clock=12:00:00', 0);
const max = await measure('?clock=12:00:00&keys=0&speed=max');
await browser.close();
server.server.close();

const polls = Math.max(1000000, Math.round(max.pollsPerSecond * seconds * 2));
const run = spawnSync(native, ['--headless', '--clock=12:00:00', '--keys=0', `--polls=${polls}`, '--stats'], {
  encoding: 'utf8',
});
const nativeRate = Number((/polls_per_second=(\d+)/.exec(run.stderr) || [])[1]);

console.log(`default pace: ${paced.fps.toFixed(1)} fps, ${Math.round(paced.pollsPerSecond)} polls/s`);
console.log(`default pace: the page's renderer ${paced.rendererShare.toFixed(1)}% of a core, ` +
            `the whole browser ${paced.browserShare.toFixed(1)}% (utime+stime over ${seconds} s)`);
console.log(`at the title: the page's renderer ${title.rendererShare.toFixed(1)}% of a core, ` +
            `the whole browser ${title.browserShare.toFixed(1)}%`);
console.log(`max:          ${max.fps.toFixed(1)} fps, ${Math.round(max.pollsPerSecond)} polls/s`);
console.log(`native headless: ${nativeRate} polls/s over ${polls} polls`);
console.log(`ratio at max: ${(max.pollsPerSecond / nativeRate).toFixed(2)}`);
