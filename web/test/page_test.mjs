// The page end to end, in the system's headless Chromium driven by
// Playwright: the board, the keys, the end of the run, errors from the
// query string, and the screen pixel for pixel against the native
// program's headless screenshot.
//
//   node web/test/page_test.mjs --site build/web/site --native build/release/quolbrin [--only TEXT]
// --only runs the cases whose names hold TEXT.
//   node web/test/page_test.mjs ... --docs-screenshot FILE.png
// runs no case: writes the README's picture of the page on a phone to FILE.png.
import { execFileSync } from 'node:child_process';
import { accessSync, appendFileSync, constants, cpSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';
import omggif from 'omggif';

import { serve } from '../serve.mjs';
import { readPng } from './png.mjs';

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[i + 1];
}

function onPath(program) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, program);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error(`${program} is not on PATH (scripts/install-deps installs it)`);
}

const site = option('--site');
const native = option('--native');
accessSync(native, constants.X_OK);

const WHITE = [255, 255, 255];
const BLACK = [0, 0, 0];
const OUTLINE_R30 = [[320, 6], [152, 102], [152, 298], [320, 394], [488, 298], [488, 102]];

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  const rgba = Buffer.from(base64, 'base64');
  return { rgba, at: (x, y) => Array.from(rgba.subarray(4 * (y * 640 + x), 4 * (y * 640 + x) + 3)) };
}

function same(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

function expectPixel(screen, x, y, want, what) {
  const got = screen.at(x, y);
  if (!same(got, want)) throw new Error(`${what}: pixel (${x},${y}) is ${got}, not ${want}`);
}

async function open(browser, query) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(server.url + query);
  page.problems = problems;
  return page;
}

// Waits until the page's stats satisfy `check`.
async function waitFor(page, check, what, timeout = 30000) {
  const until = Date.now() + timeout;
  for (;;) {
    const stats = await page.evaluate(() => window.quolbrin && window.quolbrin.stats());
    if (stats && check(stats)) return stats;
    if (page.problems.length) throw new Error(`page error: ${page.problems.join('; ')}`);
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; stats ${JSON.stringify(stats)}`);
    await page.waitForTimeout(50);
  }
}

// The polls made so far, read twice a frame apart: at max speed they must
// have moved on, so that keys pressed before have been taken in.
async function settle(page) {
  const before = await waitFor(page, (s) => s.state === 'running' && s.frames > 0, 'the first frame');
  await waitFor(page, (s) => s.polls > before.polls && s.frames > before.frames + 2, 'frames');
}

function differences(got, want) {
  let differ = 0, first = -1;
  for (let i = 0; i < want.length; ++i)
    if (got[i] !== want[i]) {
      ++differ;
      if (first < 0) first = i >> 2;
    }
  return differ ? `${differ} bytes differ, the first at (${first % 640},${Math.floor(first / 640)})` : '';
}

// The ended page's canvas against `want`, looked at over more than one
// blink: blinking text alternates on the ended page as it did on the screen,
// and the screenshot shows it shown.
async function expectEndedScreen(page, want, what) {
  let differ = '';
  for (let look = 0; look < 12; ++look) {
    differ = differences((await canvasPixels(page)).rgba, want);
    if (!differ) return;
    await page.waitForTimeout(60);
  }
  throw new Error(`${what}: ${differ}`);
}

// A phone: a touch screen, whose pointer is coarse.
async function openPhone(browser, query, viewport = { width: 400, height: 800 }) {
  const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(server.url + query);
  return page;
}

// A finger on the screen, through the DevTools protocol: from the middle of
// the canvas, moved by (dx, dy) CSS pixels in steps, held `hold` ms before
// it lifts.
async function touch(page, dx, dy, hold = 0) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  const b = await box(page, '#screen');
  const x = b.left + b.width / 2, y = b.top + b.height / 2;
  const at = (i, n) => [{ x: x + (dx * i) / n, y: y + (dy * i) / n }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0, 1) });
  for (let i = 1; i <= 5 && (dx || dy); ++i) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i, 5) });
    await page.waitForTimeout(16);
  }
  if (hold) await page.waitForTimeout(hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Where an element lies, in CSS pixels of the viewport.
function box(page, selector) {
  return page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  }, selector);
}

// A new viewport, once the page has laid itself out for it (the resize
// event comes before the next frame).
async function resize(page, width, height) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction((w) => document.documentElement.clientWidth === w, width);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
}

function nativeScreenshot(folder, name, args) {
  const file = join(folder, name + '.png');
  execFileSync(native, ['--headless', ...args, '--screenshot', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return readPng(readFileSync(file)).rgba;
}

const cases = [
  {
    name: 'the frame of radius 30 and the legend after the arrow keys',
    async run(browser) {
      const page = await open(browser, '?clock=12:00:00&keys=0&speed=max');
      await settle(page);
      let screen = await canvasPixels(page);
      for (const [x, y] of OUTLINE_R30) expectPixel(screen, x, y, WHITE, 'frame corner');
      expectPixel(screen, 160, 385, [0, 0, 255], 'legend disc 1 at the start');
      expectPixel(screen, 180, 385, [0, 170, 255], 'legend disc 2 at the start');
      expectPixel(screen, 200, 385, BLACK, 'legend disc 3 at the start');
      // [1,2] -> right [2,3] -> right [3,4] -> up [3,5]
      for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
      await settle(page);
      screen = await canvasPixels(page);
      const discs = [BLACK, BLACK, [0, 255, 255], [0, 255, 170], [0, 255, 0], BLACK];
      discs.forEach((want, i) => expectPixel(screen, 20 * (i + 1) + 140, 385, want, `legend disc ${i + 1}`));
      for (const [x, y] of OUTLINE_R30) expectPixel(screen, x, y, WHITE, 'frame corner after the keys');
      await page.close();
    },
  },
  {
    name: 'Esc and Enter end the run; the button starts it again',
    async run(browser) {
      const page = await open(browser, '?clock=12:00:00&keys=0&speed=max');
      await settle(page);
      await page.keyboard.press('Escape');
      await settle(page);
      // "終了？" at row 25, column 55: red in reverse video, blinking, so
      // looked for over more than one blink.
      let red = 0;
      for (let look = 0; look < 10 && red === 0; ++look) {
        const prompt = await canvasPixels(page);
        for (let y = 384; y < 400; ++y)
          for (let x = 432; x < 480; ++x) if (same(prompt.at(x, y), [255, 0, 0])) ++red;
        await page.waitForTimeout(100);
      }
      if (red === 0) throw new Error('no red prompt in the bottom row after Esc');
      await page.keyboard.press('Enter');
      const ended = await waitFor(page, (s) => s.state === 'ended', 'the end');
      const line = await page.textContent('#ended');
      if (!/has ended/.test(line)) throw new Error(`the end line says "${line}"`);
      if (!(await page.isVisible('#restart'))) throw new Error('no restart button');
      const screen = await canvasPixels(page);
      // The last picture is the screen as the run left it, as the native
      // screenshot shows it: the board stays.
      for (const [x, y] of OUTLINE_R30) expectPixel(screen, x, y, WHITE, 'frame corner once ended');
      await page.click('#restart');
      await waitFor(page, (s) => s.state === 'running' && s.runs === ended.runs + 1, 'the second run');
      await settle(page);
      const again = await canvasPixels(page);
      for (const [x, y] of OUTLINE_R30) expectPixel(again, x, y, WHITE, 'frame corner in the second run');
      await page.close();
    },
  },
  {
    name: 'Ctrl+C, the break key, ends the run',
    async run(browser) {
      const page = await open(browser, '?clock=12:00:00&keys=0&speed=max');
      await settle(page);
      await page.keyboard.press('Control+c');
      await waitFor(page, (s) => s.state === 'ended', 'the end after the break key');
      await page.close();
    },
  },
  {
    name: 'the page\'s keys: speed, hold, screenshot; the focus line',
    async run(browser) {
      const page = await open(browser, '?clock=12:00:00&keys=0');
      await settle(page);
      const speed = async () => (await page.textContent('#speed')).replace(/ \(.*/, '');
      if ((await speed()) !== 'speed 1000 polls/s') throw new Error(`default ${await speed()}`);
      await page.keyboard.press('PageUp');
      if ((await speed()) !== 'speed 1024 polls/s') throw new Error(`after PageUp ${await speed()}`);
      await page.keyboard.press('PageDown');
      await page.keyboard.press('PageDown');
      if ((await speed()) !== 'speed 256 polls/s') throw new Error(`after PageDown ${await speed()}`);
      // Ctrl+S: nothing changes on the screen until the next key.
      await page.keyboard.press('Control+s');
      await page.waitForTimeout(200);
      const held = await page.evaluate(() => window.quolbrin.stats());
      await page.waitForTimeout(500);
      const still = await page.evaluate(() => window.quolbrin.stats());
      if (still.frames !== held.frames) throw new Error(`${still.frames - held.frames} frames drawn during the hold`);
      await page.keyboard.press('x');
      await waitFor(page, (s) => s.frames > still.frames + 5, 'frames after the hold');
      // F2, which browsers leave to the page, and F12 as in the window.
      for (const key of ['F2', 'F12']) {
        const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(key)]);
        if (!/^quolbrin-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()))
          throw new Error(`${key}: the screenshot is called ${download.suggestedFilename()}`);
      }
      if (!(await page.isHidden('#focus'))) throw new Error('the focus line shows while focused');
      await page.evaluate(() => document.getElementById('screen').blur());
      if (!(await page.isVisible('#focus'))) throw new Error('no focus line after the focus went');
      await page.click('#screen');
      if (!(await page.isHidden('#focus'))) throw new Error('the focus line stays after a click');
      await page.close();
    },
  },
  {
    name: 'a hold from the script or the page at full speed lasts until the next key',
    async run(browser) {
      for (const [query, press] of [
        ['?clock=12:00:00&keys=0,@20000,ctrl-s&speed=max', false],  // the script's last key
        ['?keys=ctrl-s&speed=max', false],                          // before the start
        ['?clock=12:00:00&keys=0&speed=max', true],                  // typed on the page
      ]) {
        const page = await open(browser, query);
        await waitFor(page, (s) => s.state === 'running', 'the start');
        if (press) {
          await settle(page);
          await page.keyboard.press('Control+s');
        }
        await page.waitForTimeout(300);
        const held = await page.evaluate(() => window.quolbrin.stats());
        await page.waitForTimeout(500);
        const still = await page.evaluate(() => window.quolbrin.stats());
        if (still.frames !== held.frames || still.polls !== held.polls)
          throw new Error(`${query}: the program ran during the hold`);
        await page.keyboard.press('x');  // also leaves the title, where there is one
        await waitFor(page, (s) => s.frames > still.frames, `${query}: frames after the hold`);
        await page.close();
      }
    },
  },
  {
    name: 'a link to the run replays it on a new page to the same screen at the same poll, then goes on live',
    async run(browser) {
      // Keys typed at the page's own speed; the link taken during a hold, so
      // that the first page stays at the poll that the link names.
      const first = await open(browser, '?clock=12:00:00');
      await waitFor(first, (s) => s.state === 'running' && s.frames > 0, 'the first frame');
      for (const key of ['0', 'ArrowRight', 'ArrowUp', 'Control+s', 'x', 'ArrowLeft', 'Control+s']) {
        await first.keyboard.press(key);
        await first.waitForTimeout(200);
      }
      const held = await first.evaluate(() => window.quolbrin.stats());
      await first.click('#link');
      const link = await first.textContent('#share-link');
      if ((await first.getAttribute('#share-link', 'href')) !== link) throw new Error(`the link shown is not followed: ${link}`);
      const query = new URL(link).searchParams;
      if (query.get('clock') !== '12:00:00.00' || query.get('fast-until') !== String(held.polls))
        throw new Error(`the link ${link} lacks the clock or the point ${held.polls}`);
      if (!/^@\d+,0,@\d+,right,@\d+,up,@\d+,ctrl-s,@\d+,none,@\d+,left,@\d+,ctrl-s$/.test(query.get('keys')))
        throw new Error(`the link's keys are ${query.get('keys')}`);
      const want = (await canvasPixels(first)).rgba;
      if ((await first.evaluate(() => window.quolbrin.stats())).polls !== held.polls) throw new Error('the first page ran on');

      const second = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
      second.problems = [];
      second.on('pageerror', (error) => second.problems.push(error.message));
      await second.goto(link);
      await waitFor(second, (s) => s.state === 'running' && s.polls === held.polls, `poll ${held.polls}`);
      await second.waitForTimeout(300);
      const there = await second.evaluate(() => window.quolbrin.stats());
      if (there.polls !== held.polls) throw new Error(`the replay ran on past the hold to ${there.polls}`);
      const got = (await canvasPixels(second)).rgba;
      let differ = 0;
      for (let i = 0; i < want.length; ++i) if (got[i] !== want[i]) ++differ;
      if (differ) throw new Error(`${differ} bytes differ from the first page at poll ${held.polls}`);
      const speed = await second.textContent('#speed');
      if (!/^speed 1000 polls\/s/.test(speed)) throw new Error(`past the point the speed is "${speed}"`);

      // Live: the hold ends at a key, the quit prompt ends the run, and the
      // run's own link begins with the first page's keys.
      for (const key of ['x', 'Escape']) {
        await second.keyboard.press(key);
        await second.waitForTimeout(200);
      }
      await second.keyboard.press('Enter');
      await waitFor(second, (s) => s.state === 'ended', 'the end of the replayed run');
      await second.click('#link');
      const ended = new URL(await second.textContent('#share-link')).searchParams.get('keys');
      if (!ended.startsWith(query.get('keys') + ',@') || !/,esc,@\d+,enter$/.test(ended))
        throw new Error(`the second page's keys are ${ended}`);
      await first.close();
      await second.close();
    },
  },
  {
    name: 'a run too long for a link is offered as a key file',
    async run(browser) {
      const page = await open(browser, '?clock=12:00:00&speed=max&keys=0,@1000,' + Array(4500).fill('a').join(','));
      await waitFor(page, (s) => s.state === 'running' && s.polls > 20000, 'the keys typed');
      await page.click('#link');
      const note = await page.textContent('#share-note');
      if (!/Too long for a link/.test(note)) throw new Error(`the note says "${note}"`);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#share-link')]);
      if (!/^quolbrin-\d{8}-\d{6}\.keys$/.test(download.suggestedFilename()))
        throw new Error(`the key file is called ${download.suggestedFilename()}`);
      const text = readFileSync(await download.path(), 'utf8');
      const lines = text.split('\n');
      // At most 1000 keys a line, the rest of a poll's keys on the lines after.
      if (lines[2] !== 'clock 12:00:00.00' || lines[3] !== '0' ||
          lines.slice(4, 9).join(',') !== '@1000,' + Array(4500).fill('a').join(','))
        throw new Error(`the key file begins ${JSON.stringify(lines.slice(0, 4))}`);
      await page.close();
    },
  },
  {
    name: 'a link as long as the page takes runs; one byte longer gets one message',
    async run(browser) {
      // The page's limit: the longest query it takes (src/host/page/web_query.h).
      const LONGEST_QUERY = 2000000;
      for (const [length, want] of [[LONGEST_QUERY, 'running'], [LONGEST_QUERY + 1, 'error']]) {
        // A key a poll from poll 1000; the count's digits make the length even.
        let query = 'clock=12:00:00&speed=max&keys=0,@1000';
        if ((length - query.length) % 2) query += '0';
        query += ',a'.repeat((length - query.length) / 2);
        if (query.length !== length) throw new Error(`a query of ${query.length} bytes, not ${length}`);
        const page = await open(browser, '?' + query);
        const stats = await waitFor(page, (s) => s.state === want && (want === 'error' || s.polls > 20000),
                                    `${want} with a query of ${length} bytes`, 120000);
        const shown = (await page.textContent('#text')).trim();
        const message = `quolbrin: the query string is ${length} bytes long; the page takes at most ${LONGEST_QUERY}`;
        if (want === 'error' && shown !== message) throw new Error(`${length} bytes: the page says "${shown}"`);
        if (want === 'running' && (shown || stats.frames === 0)) throw new Error(`${length} bytes: "${shown}", ${stats.frames} frames`);
        await page.close();
      }
    },
  },
  {
    name: 'a runtime error in the program, wherever it comes, stops the run with its message',
    async run(browser) {
      // A trap as the wasm program's own would come, from a call it makes
      // to the page: [where, the page's function that traps, what brings
      // the call about].
      for (const [where, trap, cause] of [
        // quolbrin_web_run, before the program first waits
        ['at the start', 'options', (page) => page.click('#restart')],
        ['in the run, after it has waited', 'present', async () => {}],
        ['in a key the page hands over', 'speed', (page) => page.keyboard.press('PageUp')],
      ]) {
        const page = await open(browser, where === 'at the start' ? '?keys=0&polls=100&speed=max' : '?keys=0&speed=max');
        await waitFor(page, (s) => (where === 'at the start' ? s.state === 'ended' : s.state === 'running' && s.frames > 0),
                      `${where}: the run`);
        await page.evaluate((name) => {
          window.Module.page[name] = function () {
            throw new WebAssembly.RuntimeError('memory access out of bounds');
          };
        }, trap);
        const seen = page.problems;
        page.problems = [];
        await cause(page);
        await waitFor(page, (s) => s.state === 'error', `${where}: the error to show`);
        const shown = (await page.textContent('#text')).trim();
        if (shown !== 'quolbrin: the program stopped: RuntimeError: memory access out of bounds')
          throw new Error(`${where}: the page says "${shown}"`);
        if (await page.isVisible('#restart')) throw new Error(`${where}: a program that stopped offers to start again`);
        // Nothing goes into the program that stopped, nor wakes it.
        const errors = seen.length;
        const before = await page.evaluate(() => window.quolbrin.stats());
        for (const key of ['x', 'PageUp', 'ArrowRight']) await page.keyboard.press(key);
        await page.waitForTimeout(200);
        const after = await page.evaluate(() => window.quolbrin.stats());
        if (seen.length !== errors) throw new Error(`${where}: keys after the error gave ${seen.slice(errors).join('; ')}`);
        if (after.state !== 'error' || after.polls !== before.polls)
          throw new Error(`${where}: the program went on to poll ${after.polls}, state ${after.state}`);
        await page.close();
      }
    },
  },
  {
    name: 'options wrong in the query string give the command line\'s message',
    async run(browser) {
      for (const [query, args] of [
        ['?clock=25:00:00', ['--clock=25:00:00']],
        ['?keys=0,,up', ['--keys=0,,up']],
        ['?speed=fast', ['--speed=fast']],
        ['?colour', ['--colour']],
        ['?record-scale=9', ['--record-scale=9']],
        // A speed so slow that a frame's delay would overflow, with the
        // whole run recorded: refused as the command line refuses it, not
        // left to fill the tab's memory.
        ['?clock=12:34:56.78&keys=0&polls=3000&speed=max&record-every=40&record-speed=0.000000000000000000000000000001',
          ['--record-speed=0.000000000000000000000000000001']],
      ]) {
        let expected = '';
        try {
          // Killed if it takes the option and runs.
          execFileSync(native, args, { stdio: ['ignore', 'ignore', 'pipe'], timeout: 10000, killSignal: 'SIGKILL' });
        } catch (failure) {
          expected = failure.stderr.toString().split('\n')[0];
        }
        if (!expected) throw new Error(`the native program took ${args}`);
        const page = await open(browser, query);
        await waitFor(page, (s) => s.state === 'error', `the error for ${query}`);
        const shown = (await page.textContent('#text')).trim();
        if (shown !== expected) throw new Error(`${query}: the page says "${shown}", the command line "${expected}"`);
        // No screen is shown, so nothing asks for it to be clicked.
        if (await page.isVisible('#focus')) throw new Error(`${query}: the error screen asks to click the screen`);
        // F9 twice records nothing and leaves the message as it is.
        await page.focus('#screen');
        for (const key of ['F9', 'F9']) await page.keyboard.press(key);
        await page.waitForTimeout(300);
        const after = await page.evaluate(() => window.quolbrin.stats());
        const still = (await page.textContent('#text')).trim();
        if (after.state !== 'error' || after.recordings.length || still !== expected || page.problems.length)
          throw new Error(`${query}: after F9 twice: ${after.state}, "${still}", ${page.problems.join('; ')}`);
        await page.close();
      }
    },
  },
  {
    name: 'the screen is pixel-identical to the native headless screenshot',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        for (const [name, query, args] of [
          ['large', 'clock=12:00:00&keys=0,@20000,right,up&polls=150000',
            ['--clock=12:00:00', '--keys=0,@20000,right,up', '--polls=150000']],
          ['small-eight', 'clock=07:08:09.10&keys=a,@5000,right,right&polls=60000&eight-colour',
            ['--clock=07:08:09.10', '--keys=a,@5000,right,right', '--polls=60000', '--eight-colour']],
          ['prompt', 'clock=12:00:00&keys=0,@30000,esc&polls=40000',
            ['--clock=12:00:00', '--keys=0,@30000,esc', '--polls=40000']],
          // The ends of the run: every host's last picture is the same.
          ['quit', 'clock=12:00:00&keys=0,@30000,esc,@31000,enter',
            ['--clock=12:00:00', '--keys=0,@30000,esc,@31000,enter']],
          ['break', 'clock=00:00:00.00&keys=1,@8000,stop', ['--clock=00:00:00.00', '--keys=1,@8000,stop']],
        ]) {
          const want = nativeScreenshot(folder, name, args);
          const page = await open(browser, '?' + query + '&speed=max');
          await waitFor(page, (s) => s.state === 'ended', `the end of ${name}`, 120000);
          await expectEndedScreen(page, want, name);
          await page.close();
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'the status line says when the board has settled; F9 records the page as a GIF download',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        const page = await open(browser, '?clock=12:34:56.78&keys=0&speed=max');
        await settle(page);
        await waitFor(page, (s) => s.settled, 'the board to settle', 60000);
        if (!(await page.isVisible('#settled'))) throw new Error('the status line does not say settled');
        const status = await page.textContent('#status');
        if (!/settled: moving the rule window may change it/.test(status)) throw new Error(`the status line says "${status}"`);
        // Besides, the rule window, the polls and the live cells, a few times a second.
        await page.waitForFunction(
          () => /, \[1, 2\], [\d,]+ polls, 1,271 live, settled/.test(document.getElementById('status').textContent),
          null, { timeout: 5000 });
        await page.keyboard.press('F9');
        // The encoder is loaded at the first F9.
        await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
        await page.waitForTimeout(400);
        const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F9')]);
        if (!/^quolbrin-\d{8}-\d{6}\.gif$/.test(download.suggestedFilename()))
          throw new Error(`the recording is called ${download.suggestedFilename()}`);
        if (await page.isVisible('#recording')) throw new Error('the status line still says recording');
        const file = join(folder, 'page.gif');
        await download.saveAs(file);
        const gif = new omggif.GifReader(readFileSync(file));
        if (gif.width !== 640 || gif.height !== 400) throw new Error(`the recording is ${gif.width}x${gif.height}`);
        let total = 0;
        for (let i = 0; i < gif.numFrames(); ++i) {
          const delay = gif.frameInfo(i).delay;
          if (delay < 2) throw new Error(`frame ${i} is shown for ${delay} cs`);
          total += delay;
        }
        if (total < 40) throw new Error(`the recording lasts ${total} cs, not the 400 ms recorded`);
        // The settled board is the picture of every frame: the last one
        // against the canvas, and against the native program's at the same
        // clock once settled.
        const last = new Uint8Array(640 * 400 * 4);
        gif.decodeAndBlitFrameRGBA(gif.numFrames() - 1, last);
        const shown = (await canvasPixels(page)).rgba;
        const want = nativeScreenshot(folder, 'settled', ['--clock=12:34:56.78', '--keys=0', '--until-settled']);
        let differ = 0;
        for (let i = 0; i < want.length; ++i) differ += (i % 4 !== 3) && (last[i] !== shown[i] || last[i] !== want[i]);
        if (differ) throw new Error(`${differ} bytes of the recording's last frame differ from the screen`);
        // A second decoder agrees on the frames.
        const info = execFileSync(onPath('gifsicle'), ['--info', file]).toString();
        if (!info.includes(`${gif.numFrames()} image`)) throw new Error(`gifsicle reads: ${info.split('\n')[0]}`);
        // The time-lapse beside the buttons: ten times as fast, so two
        // seconds recorded play in a fifth of one, then the end's hold of
        // two seconds; in real time they would take four.
        await page.selectOption('#lapse', '10');
        await page.keyboard.press('F9');
        await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
        const started = Date.now();
        await page.waitForTimeout(2000);
        const [lapsed] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F9')]);
        const recorded = Date.now() - started;
        const lapseFile = join(folder, 'lapse.gif');
        await lapsed.saveAs(lapseFile);
        const fast = new omggif.GifReader(readFileSync(lapseFile));
        let played = 0;
        for (let i = 0; i < fast.numFrames(); ++i) played += fast.frameInfo(i).delay;
        if (played < 200 || played > 200 + recorded / 100 / 10 + 50)
          throw new Error(`${recorded} ms recorded at 10x play for ${played} cs`);
        // The window moves: the board moves again, and the note goes (at
        // full speed it may come back soon after).
        const before = await page.evaluate(() => window.quolbrin.stats());
        await page.keyboard.press('ArrowRight');
        await waitFor(page, (s) => !s.settled || s.settledChanges >= before.settledChanges + 2, 'the note to go');
        await page.close();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },

  {
    name: 'the status line at the end of a fast run names its last polls, live cells and fate; stats, the run\'s own rates',
    async run(browser) {
      for (const [query, want] of [
        // Ends as the board settles, long before the status's next look.
        ['clock=12:34:56.78&keys=0&until-fate&speed=max&stats',
          ', [1, 2], 228,000 polls, 1,271 live, settled: moving the rule window may change it'],
        ['clock=12:34:56.78&keys=0&polls=300000&speed=max&stats', ', [1, 2], 300,000 polls, 1,271 live, settled'],
      ]) {
        const page = await open(browser, '?' + query);
        await waitFor(page, (s) => s.state === 'ended', `${query}: the end`, 60000);
        const status = await page.innerText('#status');
        if (!status.includes(want)) throw new Error(`${query}: the status line says "${status}"`);
        // The whole run's rates, which stay once it has ended.
        const rates = async () => {
          const stats = /, (\d+) fps, (\d+) polls\/s/.exec(await page.textContent('#stats'));
          return stats && { fps: Number(stats[1]), pps: Number(stats[2]) };
        };
        const first = await rates();
        if (!first || first.pps === 0) throw new Error(`${query}: stats "${await page.textContent('#stats')}"`);
        await page.waitForTimeout(1500);
        const later = await rates();
        if (!later || later.fps !== first.fps || later.pps !== first.pps)
          throw new Error(`${query}: the stats went from ${JSON.stringify(first)} to ${JSON.stringify(later)}`);
        await page.close();
      }
      // A hold soon after the last look: the status as the hold found it.
      const held = await open(browser, '?clock=12:34:56.78&keys=0,@50000,right,up,@200000,ctrl-s&speed=max');
      await waitFor(held, (s) => s.polls >= 200000, 'the hold', 60000);
      await held.waitForFunction(() => /, \[2, 4\], 200,00\d polls/.test(document.getElementById('board').textContent), null,
                                 { timeout: 2000 }).catch(async () => {
        throw new Error(`during the hold the status line says "${await held.innerText('#status')}"`);
      });
      await held.close();
    },
  },

  {
    name: 'F9 pressed twenty times 5 ms apart, the encoder still loading, leaves the page running; F9 twice then records',
    async run(browser) {
      const page = await open(browser, '?clock=12:34:56.78&keys=0&speed=max');
      await settle(page);
      for (let i = 0; i < 20; ++i) {
        await page.keyboard.press('F9');
        await page.waitForTimeout(5);
      }
      // Whatever came of the presses, once the encoder is there.
      await page.waitForTimeout(1000);
      await settle(page);
      if (await page.isVisible('#recording')) throw new Error('an even number of presses left it recording');
      const before = (await page.evaluate(() => window.quolbrin.stats())).recordings.length;
      await page.keyboard.press('F9');
      await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
      await page.waitForTimeout(300);
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F9')]);
      const gif = new omggif.GifReader(readFileSync(await download.path()));
      if (gif.numFrames() < 1) throw new Error('F9 twice recorded no frame');
      await settle(page);
      const after = await page.evaluate(() => window.quolbrin.stats());
      if (after.state !== 'running' || after.recordings.length !== before + 1)
        throw new Error(`after the presses: ${after.state}, ${after.recordings.length - before} recordings`);
      await page.close();
    },
  },

  {
    name: 'a touch-only run on a phone leaves the title, moves the window, quits, and ends as the native run',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        const page = await openPhone(browser, '?clock=12:00:00&speed=max');
        await waitFor(page, (s) => s.state === 'running' && s.frames > 0, 'the title');
        if (!(await page.isVisible('#keys'))) throw new Error('no touch keys on a touch screen');
        // Three device pixels to a CSS pixel, as phones have: the screen
        // still fills the width.
        const screen = await box(page, '#screen');
        if (screen.width < 380 || screen.right > 400) throw new Error(`the screen on the phone: ${JSON.stringify(screen)}`);
        // Big enough for a thumb, each with a name for a screen reader.
        const keys = await page.$$eval('#keys button, #message button:not([hidden])', (buttons) => buttons.map((b) => {
          const r = b.getBoundingClientRect();
          return { name: b.getAttribute('aria-label') || b.textContent.trim(), width: r.width, height: r.height };
        }));
        const small = keys.filter((k) => !k.name || k.width < 44 || k.height < 44);
        if (small.length) throw new Error(`touch keys too small or unnamed: ${JSON.stringify(small)}`);
        const tap = async (label) => {
          const before = await page.evaluate(() => window.quolbrin.stats());
          await page.tap(`#keys button[aria-label="${label}"]`);
          await waitFor(page, (s) => s.state !== 'running' || s.polls > before.polls + 1000, `polls after ${label}`);
        };
        await tap('0, the large board');
        await tap('Right');
        // A hold, ended by the next key, which types nothing.
        await page.tap('#keys button[aria-label="Hold until the next key"]');
        await tap('Right');
        for (const label of ['Up', 'Esc']) await tap(label);
        await page.tap('#keys button[aria-label="Enter"]');
        await waitFor(page, (s) => s.state === 'ended', 'the end after the touch keys');
        await page.tap('#keys button[aria-label="Link to this run"]');
        const query = new URL(await page.textContent('#share-link')).searchParams;
        const script = query.get('keys');
        if (!/^@\d+,0,@\d+,right,@\d+,ctrl-s,@\d+,none,@\d+,up,@\d+,esc,@\d+,enter$/.test(script))
          throw new Error(`the touch keys were recorded as ${script}`);
        const want = nativeScreenshot(folder, 'touch', ['--clock=' + query.get('clock'), '--keys=' + script]);
        await expectEndedScreen(page, want, 'the touch run against the native run of its keys');
        // The live region said the state's changes, one a second at most,
        // and last that the run has ended.
        const said = (await page.evaluate(() => window.quolbrin.stats())).announced;
        for (let i = 1; i < said.length; ++i)
          if (said[i].time - said[i - 1].time < 999 || said[i].text === said[i - 1].text)
            throw new Error(`announced ${JSON.stringify(said.slice(i - 1, i + 1))}`);
        await waitFor(page, (s) => s.announced.length && s.announced[s.announced.length - 1].text === 'The program has ended.',
                      'the end to be announced');
        if ((await page.textContent('#announce')) !== 'The program has ended.')
          throw new Error(`the live region says "${await page.textContent('#announce')}"`);
        await page.context().close();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'gestures on a phone: a tap leaves the title, swipes move the window, a long press asks to quit; the link replays them',
    async run(browser) {
      const page = await openPhone(browser, '?clock=12:00:00&speed=max', { width: 360, height: 740 });
      await waitFor(page, (s) => s.state === 'running' && s.frames > 0, 'the title');
      await touch(page, 0, 0);
      await waitFor(page, (s) => s.phase === 'board', 'the board after a tap');
      const rules = async () => /\[\d, \d\]/.exec(await page.textContent('#board'))?.[0];
      // [1, 2] as the board starts; each swipe as its arrow key, a short
      // one not at all.
      for (const [dx, dy, want] of [[0, 0, '[1, 2]'], [8, 3, '[1, 2]'], [120, 10, '[2, 3]'], [-10, -120, '[2, 4]'],
        [-120, 0, '[1, 3]'], [5, 90, '[1, 2]']]) {
        await touch(page, dx, dy);
        await page.waitForFunction((w) => document.getElementById('board').textContent.includes(w), want, { timeout: 5000 })
          .catch(async () => { throw new Error(`a touch by (${dx}, ${dy}): the window is ${await rules()}, not ${want}`); });
      }
      // A long press opens the quit prompt, whose buttons answer it.
      await touch(page, 0, 0, 800);
      await waitFor(page, (s) => s.phase === 'prompt', 'the quit prompt after a long press');
      if (!(await page.isVisible('#prompt-keys'))) throw new Error('no buttons at the quit prompt');
      await page.tap('#prompt-keys button[aria-label="Esc, back to the board"]');
      await waitFor(page, (s) => s.phase === 'board', 'the board after Esc');
      if (await page.isVisible('#prompt-keys')) throw new Error('the prompt\'s buttons stay on the board');
      await touch(page, 0, 0, 800);
      await waitFor(page, (s) => s.phase === 'prompt', 'the quit prompt again');
      await page.tap('#prompt-keys button[aria-label="Enter, quit"]');
      await waitFor(page, (s) => s.state === 'ended', 'the end after Enter');
      await page.tap('#keys button[aria-label="Link to this run"]');
      const link = await page.textContent('#share-link');
      const script = new URL(link).searchParams.get('keys');
      if (!/^@\d+,[^,@]+,@\d+,right,@\d+,up,@\d+,left,@\d+,down,@\d+,esc,@\d+,esc,@\d+,esc,@\d+,enter$/.test(script))
        throw new Error(`the gestures were recorded as ${script}`);
      const want = (await canvasPixels(page)).rgba;
      const replay = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
      replay.problems = [];
      replay.on('pageerror', (error) => replay.problems.push(error.message));
      await replay.goto(link);
      await waitFor(replay, (s) => s.state === 'ended', 'the end of the replay', 60000);
      await expectEndedScreen(replay, want, 'the replay of the gestures');
      await replay.close();
      await page.context().close();
    },
  },
  {
    name: 'the board view on a narrow phone: taller, switched by its control and the query; its screenshot and recording cropped',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        const keys = '0,@20000,right,@30000,ctrl-s';
        const page = await openPhone(browser, `?clock=12:00:00&speed=max&keys=${keys}`, { width: 360, height: 740 });
        await waitFor(page, (s) => s.polls >= 30000, 'the hold');
        const board = await box(page, '#screen');
        const shown = await page.evaluate(() => window.quolbrin.stats().view);
        if (shown !== 'board' || board.height < 380 || board.right > 360 || Math.abs(board.width * 400 - board.height * 372) > 400)
          throw new Error(`the board view at 360x740: ${shown}, ${JSON.stringify(board)}`);
        const [download] = await Promise.all([page.waitForEvent('download'), page.tap('#keys button[aria-label="Screenshot"]')]);
        const png = readPng(readFileSync(await download.path()));
        // The headless program's crop of the same screen.
        const want = nativeScreenshot(folder, 'held', ['--clock=12:00:00', '--keys=' + keys, '--screenshot-crop=board']);
        if (png.width !== 372 || png.height !== 400 || differences(png.rgba, want))
          throw new Error(`the board view's screenshot: ${png.width}x${png.height}, ${differences(png.rgba, want)}`);
        // F9 records what the view shows.
        await page.tap('#keys button[aria-label="Record, and stop recording"]');
        await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
        await page.waitForTimeout(300);
        const [gifDownload] = await Promise.all([page.waitForEvent('download'),
          page.tap('#keys button[aria-label="Record, and stop recording"]')]);
        const gif = new omggif.GifReader(readFileSync(await gifDownload.path()));
        const last = new Uint8Array(372 * 400 * 4);
        gif.decodeAndBlitFrameRGBA(gif.numFrames() - 1, last);
        if (gif.width !== 372 || gif.height !== 400 || differences(Buffer.from(last.buffer), want))
          throw new Error(`the board view's recording: ${gif.width}x${gif.height}, ${differences(Buffer.from(last.buffer), want)}`);
        // The control switches to the whole screen and back.
        for (const view of ['screen', 'board']) {
          await page.tap('#keys button[aria-label="Board view"]');
          await waitFor(page, (s) => s.view === view, `the ${view} view`);
          const b = await box(page, '#screen');
          const pressed = await page.getAttribute('#keys button[aria-label="Board view"]', 'aria-pressed');
          if (Math.abs(b.width * 400 - b.height * (view === 'board' ? 372 : 640)) > 640 || pressed !== String(view === 'board'))
            throw new Error(`the ${view} view: ${JSON.stringify(b)}, pressed ${pressed}`);
        }
        await page.context().close();
        // The query chooses, here and on a desktop; a wrong value is one line.
        for (const [query, phone, want] of [['view=screen', true, 'screen'], ['view=board', false, 'board'], ['', false, 'screen']]) {
          const other = phone ? await openPhone(browser, `?keys=0&${query}`, { width: 360, height: 740 }) : await open(browser, `?keys=0&${query}`);
          await settle(other);
          const got = await other.evaluate(() => window.quolbrin.stats().view);
          if (got !== want) throw new Error(`?${query} on a ${phone ? 'phone' : 'desktop'}: the ${got} view`);
          await other.context().close();
        }
        const wrong = await open(browser, '?view=side');
        await waitFor(wrong, (s) => s.state === 'error', 'the error for view=side');
        const said = (await wrong.textContent('#text')).trim();
        if (said !== "quolbrin: --view: not board or screen: 'side'") throw new Error(`?view=side: "${said}"`);
        await wrong.close();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'the screen and the status line fit every viewport, with and without the touch keys, Tab reaching each button',
    async run(browser) {
      const sizes = [[360, 640], [400, 800], [800, 600], [1366, 768], [1920, 1080]];
      const page = await open(browser, '?clock=12:00:00&keys=0&speed=max');
      await settle(page);
      // Every note of the status line at once, the longest it gets.
      await page.evaluate(() => {
        for (const id of ['settled', 'recording', 'recording-run', 'focus']) document.getElementById(id).hidden = false;
        document.getElementById('stats').textContent = ', 60 fps, 123456 polls/s';
      });
      for (const keysShown of [false, true]) {
        if (keysShown) await page.click('#show-keys');
        for (const [w, h] of sizes.flatMap(([a, b]) => [[a, b], [b, a]])) {
          await resize(page, w, h);
          const where = `${w}x${h}${keysShown ? ' with the touch keys' : ''}`;
          const canvas = await box(page, '#screen');
          const status = await box(page, '#status');
          for (const [name, b] of [['the screen', canvas], ['the status line', status]])
            if (b.left < 0 || b.top < 0 || b.right > w || b.bottom > h || b.width === 0)
              throw new Error(`${where}: ${name} lies at ${JSON.stringify(b)}`);
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth);
          if (overflow > w) throw new Error(`${where}: the page is ${overflow} px wide`);
          // Whole screen pixels where one or more fit, at 16:10.
          const scale = await page.getAttribute('#screen', 'data-scale');
          if (Math.abs(canvas.height * 640 - canvas.width * 400) > 640) throw new Error(`${where}: ${JSON.stringify(canvas)}`);
          if ((scale === 'whole') !== (canvas.width % 640 === 0 && canvas.width >= 640))
            throw new Error(`${where}: scaled ${scale} to ${canvas.width} px`);
          const rendering = await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering);
          if (rendering !== 'pixelated') throw new Error(`${where}: image-rendering ${rendering}`);
          if (w >= 1366 && h >= 768 && !keysShown && canvas.width < 640) throw new Error(`${where}: ${canvas.width} px`);
          if (keysShown) {
            const keys = await box(page, '#keys');
            if (keys.left < 0 || keys.right > w) throw new Error(`${where}: the touch keys at ${JSON.stringify(keys)}`);
          }
        }
      }
      // The share link appearing moves nothing above it.
      await resize(page, 400, 800);
      const before = await box(page, '#screen');
      // The touch keys' Link, which stands for the one under the screen.
      await page.click('#keys button[data-action="link"]');
      const after = await box(page, '#screen');
      if (JSON.stringify(before) !== JSON.stringify(after))
        throw new Error(`the screen moved from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
      // Tab reaches every button shown, each showing its focus.
      const buttons = await page.$$eval('button', (all) => all.filter((b) => b.offsetParent).map((b) => b.getAttribute('aria-label') || b.textContent));
      await page.focus('#screen');
      const reached = new Set();
      for (let i = 0; i < buttons.length + 4; ++i) {
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => {
          const e = document.activeElement;
          return e.tagName === 'BUTTON' ? { name: e.getAttribute('aria-label') || e.textContent, outline: getComputedStyle(e).outlineStyle } : null;
        });
        if (focused) {
          if (focused.outline === 'none') throw new Error(`${focused.name}: no focus shown`);
          reached.add(focused.name);
        }
      }
      const missed = buttons.filter((b) => !reached.has(b));
      if (missed.length) throw new Error(`Tab does not reach ${missed.join(', ')}`);
      await page.close();
    },
  },
  {
    name: 'no control leaves the viewport at any moment of a run, at every size, with the touch keys or without; labels stay whole',
    async run(browser) {
      const sizes = [[360, 640], [360, 740], [400, 800], [800, 600], [1366, 768], [1920, 1080]];
      const outside = (page) => page.evaluate(() => Array.from(document.querySelectorAll('button, select, label, canvas'))
        .filter((e) => e.offsetParent).map((e) => {
          const r = e.getBoundingClientRect();
          // A word of a label over two lines: its characters in two boxes.
          let broken = '';
          const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
          for (let text = walker.nextNode(); text; text = walker.nextNode())
            for (const word of text.data.matchAll(/\S+/g)) {
              const range = document.createRange();
              range.setStart(text, word.index);
              range.setEnd(text, word.index + word[0].length);
              if (new Set(Array.from(range.getClientRects()).map((b) => Math.round(b.top))).size > 1) broken = ` broke "${word[0]}"`;
            }
          return { name: e.getAttribute('aria-label') || e.id || e.textContent.trim(), r, broken };
        }).filter(({ r, broken }) => broken || r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
        .map(({ name, r, broken }) => `${name} at ${Math.round(r.left)},${Math.round(r.top)}-${Math.round(r.right)},${Math.round(r.bottom)}${broken}`));
      for (const phone of [false, true]) {
        // The board, the quit prompt and the end, each at every size.
        const page = phone ? await openPhone(browser, '?clock=12:00:00&speed=max') : await open(browser, '?clock=12:00:00&speed=max');
        for (const [key, moment] of [['0', 'board'], ['Escape', 'prompt'], ['Enter', 'ended']]) {
          await page.focus('#screen');
          await page.keyboard.press(key);
          await waitFor(page, (s) => s.phase === moment, moment);
          if (moment === 'board') {
            await settle(page);
            // The longest status line there is.
            await page.evaluate(() => {
              for (const id of ['recording', 'recording-run']) document.getElementById(id).hidden = false;
              document.getElementById('stats').textContent = ', 60 fps, 123456 polls/s';
            });
          }
          for (const [w, h] of sizes.flatMap(([a, b]) => [[a, b], [b, a]])) {
            await resize(page, w, h);
            // The page lays itself out at the resize event, which an
            // emulated phone may see a frame or two late.
            let off = await outside(page);
            for (let look = 0; look < 10 && off.length; ++look) {
              await page.waitForTimeout(100);
              off = await outside(page);
            }
            if (off.length) throw new Error(`${phone ? 'a phone' : 'a desktop'} ${w}x${h}, ${moment}: ${off.join('; ')}`);
          }
        }
        await page.context().close().catch(() => {});
        if (!phone) await page.close().catch(() => {});
      }
    },
  },
  {
    name: 'each menu shows what is in force: the query\'s record-speed in the time-lapse; the status names the device\'s controls',
    async run(browser) {
      for (const [query, want] of [['', '1'], ['&record-speed=5', '5'], ['&record-speed=4', '4']]) {
        const page = await open(browser, '?clock=12:00:00&keys=0' + query);
        await settle(page);
        const shown = await page.$eval('#lapse', (s) => ({ value: s.value, text: s.selectedOptions[0].textContent }));
        if (shown.value !== want || shown.text !== want + '\u00d7')
          throw new Error(`${query}: the time-lapse shows ${JSON.stringify(shown)}`);
        await page.close();
      }
      for (const [phone, words] of [[false, '(PageUp, PageDown)'], [true, '(Faster, Slower)']]) {
        const page = phone ? await openPhone(browser, '?keys=0') : await open(browser, '?keys=0');
        await settle(page);
        const speed = await page.textContent('#speed');
        if (!speed.endsWith(words)) throw new Error(`${phone ? 'a phone' : 'a desktop'}: "${speed}"`);
        await (phone ? page.context().close() : page.close());
      }
    },
  },
  {
    name: 'the screenshot button downloads the native --screenshot of the same keys',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        for (const [name, keys, ends] of [
          // Held at the quit prompt, whose text blinks: the picture is the
          // program's at that poll with the text shown, whatever the canvas shows.
          ['held', '0,@20000,right,@30000,esc,@31000,ctrl-s', false],
          ['ended', '1,@8000,right,@9000,stop', true],
        ]) {
          const want = nativeScreenshot(folder, name, ['--clock=12:00:00', '--keys=' + keys]);
          const page = await open(browser, `?clock=12:00:00&speed=max&keys=${keys}`);
          if (ends) await waitFor(page, (s) => s.state === 'ended', `${name}: the end`);
          else await waitFor(page, (s) => s.polls >= 31000, `${name}: the hold`);
          const [download] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
          if (!/^quolbrin-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()))
            throw new Error(`${name}: the screenshot is called ${download.suggestedFilename()}`);
          const png = readPng(readFileSync(await download.path()));
          if (png.width !== 640 || png.height !== 400) throw new Error(`${name}: ${png.width}x${png.height}`);
          const differ = differences(png.rgba, want);
          if (differ) throw new Error(`${name}: the download against the native screenshot: ${differ}`);
          await page.close();
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'with record-every the page records the run as headless does: the same frames, delays and rectangles',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      try {
        for (const [name, query, args, withF9] of [
          ['every 40', 'clock=12:34:56.78&keys=0&polls=6000&record-every=40',
            ['--clock=12:34:56.78', '--keys=0', '--polls=6000', '--record-every=40']],
          ['every 10 from 2000, speed 4', 'clock=00:00:00.00&keys=1,@3000,right&polls=8000&record-every=10&record-from=2000&record-speed=4',
            ['--clock=00:00:00.00', '--keys=1,@3000,right', '--polls=8000', '--record-every=10', '--record-from=2000',
              '--record-speed=4']],
          // At the page's own pace, with F9 pressed twice meanwhile: a
          // recording of its own, and the whole run's still whole.
          ['every 20, F9 twice', 'clock=00:00:00.00&keys=1,@3000,right&polls=6000&record-every=20',
            ['--clock=00:00:00.00', '--keys=1,@3000,right', '--polls=6000', '--record-every=20'], true],
          // The board view records the board's crop, as --record-crop does.
          ['every 40, the board view', 'clock=12:34:56.78&keys=0&polls=6000&record-every=40&view=board',
            ['--clock=12:34:56.78', '--keys=0', '--polls=6000', '--record-every=40', '--record-crop=board']],
        ]) {
          const file = join(folder, 'native.gif');
          execFileSync(native, ['--headless', ...args, '--record', file], { stdio: ['ignore', 'ignore', 'inherit'] });
          const want = new omggif.GifReader(readFileSync(file));
          // Listened for before the page loads: a short run ends at once.
          const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
          page.problems = [];
          page.on('pageerror', (error) => page.problems.push(error.message));
          const downloads = [];
          page.on('download', (d) => downloads.push(d));
          await page.goto(server.url + '?' + query + (withF9 ? '' : '&speed=max'));
          if (withF9) {
            await waitFor(page, (s) => s.polls > 1000, `${name}: the run under way`);
            await page.keyboard.press('F9');
            await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
            await page.waitForTimeout(500);
            await page.keyboard.press('F9');
            const stats = await waitFor(page, (s) => s.recordings.length === 1, `${name}: F9's recording`);
            if (stats.state !== 'running' || !(await page.isVisible('#recording-run')))
              throw new Error(`${name}: F9 twice left the page ${stats.state}, the whole run's recording ended`);
            if (!/^quolbrin-\d{8}-\d{6}\.gif$/.test(stats.recordings[0].name) || stats.recordings[0].frames < 1)
              throw new Error(`${name}: F9 recorded ${JSON.stringify(stats.recordings[0])}`);
          }
          const ended = await waitFor(page, (s) => s.recordings.length === (withF9 ? 2 : 1), `${name}: the run's recording`, 120000);
          if (!/^quolbrin-\d{8}-\d{6}-run\.gif$/.test(ended.recordings[ended.recordings.length - 1].name))
            throw new Error(`${name}: the whole run's recording is called ${ended.recordings[ended.recordings.length - 1].name}`);
          while (downloads.length < ended.recordings.length) await page.waitForTimeout(50);
          const download = downloads[downloads.length - 1];
          const pageFile = join(folder, 'page.gif');
          await download.saveAs(pageFile);
          await page.close();
          const got = new omggif.GifReader(readFileSync(pageFile));
          if (want.numFrames() < 20) throw new Error(`${name}: headless wrote only ${want.numFrames()} frames`);
          if (got.numFrames() !== want.numFrames())
            throw new Error(`${name}: ${got.numFrames()} frames, headless ${want.numFrames()}`);
          const a = new Uint8Array(640 * 400 * 4), b = new Uint8Array(640 * 400 * 4);
          for (let i = 0; i < want.numFrames(); ++i) {
            const g = got.frameInfo(i), w = want.frameInfo(i);
            for (const key of ['x', 'y', 'width', 'height', 'delay', 'transparent_index', 'disposal'])
              if (g[key] !== w[key]) throw new Error(`${name}: frame ${i}: ${key} ${g[key]}, headless ${w[key]}`);
            got.decodeAndBlitFrameRGBA(i, a);
            want.decodeAndBlitFrameRGBA(i, b);
            if (!Buffer.from(a.buffer).equals(Buffer.from(b.buffer)))
              throw new Error(`${name}: frame ${i}: the pixels differ from headless`);
          }
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'the page records MP4 or WebM through WebCodecs, as long as its GIF and twice its size; GIF only without',
    async run(browser) {
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      const run = 'clock=12:34:56.78&keys=0&polls=6000&record-every=40&speed=max';
      // Listened for before the page loads: a fast run ends at once.
      async function record(query, setUp) {
        const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
        page.problems = [];
        page.on('pageerror', (error) => page.problems.push(error.message));
        if (setUp) await page.addInitScript(setUp);
        page.downloads = [];
        page.on('download', (d) => page.downloads.push(d));
        await page.goto(server.url + '?' + query);
        return page;
      }
      function probe(file) {
        const out = execFileSync(onPath('ffprobe'), ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
          'stream=codec_name,width,height:format=duration', '-of', 'json', file]).toString();
        const json = JSON.parse(out);
        return { codec: json.streams[0].codec_name, width: json.streams[0].width, height: json.streams[0].height,
          seconds: Number(json.format.duration) };
      }
      try {
        const first = await browser.newPage();
        await first.goto(server.url + '?help');
        const can = await first.evaluate(() => import('./video_recorder.js').then((v) => v.videoFormats()));
        await first.close();
        const formats = [['mp4', 'h264', can.mp4], ['webm', 'vp9', can.webm]].filter((f) => f[2]);
        if (!formats.length) throw new Error('this Chromium encodes neither H.264 nor VP9 through WebCodecs');
        const files = {};
        for (const [name, query] of [
          ['gif', run],
          ...formats.map(([f]) => [f, run + '&record-format=' + f]),
          [formats[0][0] + ' scale 1', run + '&record-format=' + formats[0][0] + '&record-scale=1'],
          [formats[0][0] + ' board', run + '&record-format=' + formats[0][0] + '&view=board'],
        ]) {
          const page = await record(query);
          const ended = await waitFor(page, (s) => s.recordings.length === 1, `${name}: the run's recording`, 120000);
          const extension = name.split(' ')[0];
          if (!new RegExp(`^quolbrin-\\d{8}-\\d{6}-run\\.${extension}$`).test(ended.recordings[0].name))
            throw new Error(`${name}: the recording is called ${ended.recordings[0].name}`);
          while (!page.downloads.length) await page.waitForTimeout(50);
          files[name] = join(folder, name.replace(' ', '-') + '.' + extension);
          await page.downloads[0].saveAs(files[name]);
          if (page.problems.length) throw new Error(`${name}: ${page.problems.join('; ')}`);
          await page.close();
        }
        const gif = new omggif.GifReader(readFileSync(files.gif));
        let cs = 0;
        for (let i = 0; i < gif.numFrames(); ++i) cs += gif.frameInfo(i).delay;
        if (gif.numFrames() < 20) throw new Error(`the GIF has only ${gif.numFrames()} frames`);
        for (const [name, codec, width, height] of [
          ...formats.map(([f, c]) => [f, c, 1280, 800]),
          [formats[0][0] + ' scale 1', formats[0][1], 640, 400],
          [formats[0][0] + ' board', formats[0][1], 744, 800],
        ]) {
          const got = probe(files[name]);
          if (got.codec !== codec || got.width !== width || got.height !== height)
            throw new Error(`${name}: ${got.codec} ${got.width} x ${got.height}, not ${codec} ${width} x ${height}`);
          if (Math.abs(got.seconds - cs / 100) > cs / 100 / 100)
            throw new Error(`${name}: plays for ${got.seconds} s, the GIF for ${cs / 100} s`);
        }
        // Decoded, each video is the GIF at scale 2 but for what 4:2:0 costs.
        for (const [name] of formats) {
          const stats = join(folder, name + '.psnr');
          execFileSync(onPath('ffmpeg'), ['-v', 'error', '-i', files[name], '-i', files.gif, '-lavfi',
            `[1:v]scale=iw*2:ih*2:flags=neighbor,format=rgb24[g];[0:v]format=rgb24[v];[v][g]psnr=stats_file=${stats}`,
            '-f', 'null', '-']);
          const db = readFileSync(stats, 'utf8').trim().split('\n').map((line) => {
            const value = /psnr_avg:(\S+)/.exec(line)[1];
            return value === 'inf' ? Infinity : Number(value);
          });
          const mean = db.reduce((a, b) => a + b, 0) / db.length;
          if (db.length !== gif.numFrames() || db.some(Number.isNaN) || mean < 40 || Math.min(...db) < 35)
            throw new Error(`${name}: ${db.length} frames, ${mean.toFixed(1)} dB on average, ${Math.min(...db)} at the worst`);
        }
        // F9 records as the page's choice says.
        {
          const [format, codec] = formats[formats.length - 1];
          const page = await record('clock=12:34:56.78&keys=0');
          await waitFor(page, (s) => s.polls > 500, 'the run under way');
          await page.selectOption('#record-as', { label: format === 'mp4' ? 'MP4' : 'WebM' });
          await page.focus('#screen');
          await page.keyboard.press('F9');
          await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
          await page.waitForTimeout(1000);
          await page.keyboard.press('F9');
          const stats = await waitFor(page, (s) => s.recordings.length === 1, `F9's ${format}`);
          if (!new RegExp(`^quolbrin-\\d{8}-\\d{6}\\.${format}$`).test(stats.recordings[0].name))
            throw new Error(`F9 recorded ${stats.recordings[0].name}`);
          while (!page.downloads.length) await page.waitForTimeout(50);
          const file = join(folder, 'key.' + format);
          await page.downloads[0].saveAs(file);
          await page.close();
          const got = probe(file);
          if (got.codec !== codec || got.width !== 1280 || got.height !== 800 || !(got.seconds >= 0.5 && got.seconds < 5))
            throw new Error(`F9's ${format}: ${got.codec} ${got.width} x ${got.height}, ${got.seconds} s`);
        }
        // Without WebCodecs: said, GIF only, and a video asked for is refused.
        const page = await record(run + '&record-format=' + formats[0][0], () => {
          delete window.VideoEncoder;
        });
        await waitFor(page, (s) => s.state === 'ended', 'the run without WebCodecs', 120000);
        await page.waitForSelector('#no-video', { state: 'visible', timeout: 10000 });
        const offered = await page.$$eval('#record-as option', (os) => os.filter((o) => !o.disabled).map((o) => o.textContent));
        if (offered.join() !== 'GIF') throw new Error(`without WebCodecs F9 offers ${offered}`);
        await page.waitForFunction(() => /cannot record: .*WebCodecs/.test(document.getElementById('text').textContent), null,
          { timeout: 10000 });
        await page.close();
        // An encoder that falls behind ends the video where it did, with the
        // frames before kept, rather than fill the tab's memory.
        {
          const late = await record(run + '&record-format=' + formats[0][0], () => {
            window.VideoEncoder = class extends window.VideoEncoder {
              encode(...args) {
                this.encoded = (this.encoded || 0) + 1;
                return super.encode(...args);
              }
              get encodeQueueSize() {
                return this.encoded >= 3 ? 1e9 : 0;
              }
            };
          });
          const stats = await waitFor(late, (s) => s.recordings.length === 1, 'the video of a late encoder', 120000);
          await late.waitForFunction(() => /encoder fell \d+ frames behind/.test(document.getElementById('text').textContent),
            null, { timeout: 10000 });
          if (!(stats.recordings[0].frames >= 1 && stats.recordings[0].frames < gif.numFrames()))
            throw new Error(`a late encoder's video: ${JSON.stringify(stats.recordings[0])}`);
          await late.close();
        }
        // WebP has no encoder in the page.
        const webp = await open(browser, '?record-format=webp');
        await waitFor(webp, (s) => s.state === 'error', 'record-format=webp');
        const said = (await webp.textContent('#text')).trim();
        if (!/webp/.test(said)) throw new Error(`record-format=webp: the page says "${said}"`);
        await webp.close();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'installable, and offline after one visit; an open page keeps its build, the next load takes the new one',
    async run(browser) {
      // A copy of the site, so that a new build can be made of it here.
      const folder = mkdtempSync(join(tmpdir(), 'quolbrin-web-'));
      cpSync(site, folder, { recursive: true });
      const copy = await serve(folder);
      try {
        // Chromium offers no install in an incognito context, which a new
        // context of a browser is: a profile of its own in a folder.
        const context = await chromium.launchPersistentContext(join(folder, '.profile'), {
          executablePath: onPath('chromium'), args: BROWSER_ARGS, viewport: { width: 1400, height: 1000 },
        });
        const page = context.pages()[0] || await context.newPage();
        page.problems = [];
        page.on('pageerror', (error) => page.problems.push(error.message));
        // At the default pace: at full speed the program leaves the page
        // few turns for the service worker's answers.
        await page.goto(copy.url + '?clock=12:00:00&keys=0');
        await settle(page);
        const builds = () => page.evaluate(() => navigator.serviceWorker.ready.then(() => caches.keys()));
        const first = await builds();
        if (first.length !== 1 || !/^quolbrin-[0-9a-f]{16}$/.test(first[0])) throw new Error(`caches ${first}`);
        // The worker claims no page that is open: the next load is its.
        if (await page.evaluate(() => navigator.serviceWorker.controller !== null))
          throw new Error('the page that installed the worker was claimed by it');
        await page.reload();
        await settle(page);
        if (await page.evaluate(() => navigator.serviceWorker.controller === null)) throw new Error('no worker after a load');
        const cdp = await context.newCDPSession(page);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
        const { errors } = await cdp.send('Page.getAppManifest');
        if (errors.length) throw new Error(`the manifest: ${JSON.stringify(errors)}`);
        // What Android's installer looks for, each icon as the manifest says.
        const { icons } = JSON.parse(readFileSync(join(folder, 'manifest.webmanifest'), 'utf8'));
        for (const [sizes, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
          const icon = icons.find((i) => i.sizes === sizes && (i.purpose || 'any') === purpose);
          if (!icon) throw new Error(`no ${purpose} icon of ${sizes}`);
          const png = readPng(readFileSync(join(folder, icon.src)));
          if (`${png.width}x${png.height}` !== sizes) throw new Error(`${icon.src} is ${png.width}x${png.height}`);
          // Drawn by whole pixels: only the screen's own colours. The
          // maskable one's hexagon, its white frame, within the safe circle.
          if (png.width > 256) {
            const colours = new Set();
            let farthest = 0;
            for (let i = 0; i < png.rgba.length; i += 4) {
              const rgb = (png.rgba[i] << 16) | (png.rgba[i + 1] << 8) | png.rgba[i + 2];
              colours.add(rgb);
              const x = (i / 4) % png.width - png.width / 2 + 0.5, y = Math.floor(i / 4 / png.width) - png.width / 2 + 0.5;
              if (rgb === 0xffffff) farthest = Math.max(farthest, Math.hypot(x, y));
            }
            if (colours.size > 16) throw new Error(`${icon.src} has ${colours.size} colours: smoothed`);
            if (purpose === 'maskable' && farthest > 0.4 * png.width)
              throw new Error(`${icon.src}: the hexagon reaches ${farthest} px from the middle`);
          }
        }

        // A new build: files changed, the service worker stamped again as
        // the build stamps it. Its recorder.js would not load beside the
        // open page's page.js.
        const files = /const FILES = \[(.*)\];/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1]
          .split(', ').map((f) => f.slice(1, -1)).filter((f) => f !== './');
        appendFileSync(join(folder, 'page.css'), '\n/* a new build */\n');
        appendFileSync(join(folder, 'recorder.js'), '\nthrow new Error(\'a recorder of the new build\');\n');
        execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${new URL('../sw.js.in', import.meta.url).pathname}`,
          `-DFILES=${files.join(',')}`, '-P', new URL('../stamp-sw.cmake', import.meta.url).pathname]);
        // As the browser checks at a navigation, without waiting for it.
        await page.evaluate(() => navigator.serviceWorker.ready.then((registration) => registration.update()));
        let both;
        for (let until = Date.now() + 20000; ; await page.waitForTimeout(100)) {
          both = await builds();
          const settled = await page.evaluate(() => navigator.serviceWorker.getRegistration()
            .then((r) => r.installing === null && r.waiting === null && r.active.state === 'activated'));
          if (both.length === 2 && both.includes(first[0]) && settled) break;
          if (Date.now() > until) throw new Error(`the caches after a new build: ${both}`);
        }
        const newBuild = both.find((name) => name !== first[0]);
        // The open page goes on with its own build: its files, and its
        // encoder at the first F9.
        const open = await page.evaluate(() => fetch('page.css').then((r) => r.text()));
        if (open.includes('a new build')) throw new Error('the open page was served the new build');
        await page.keyboard.press('F9');
        await page.waitForSelector('#recording', { state: 'visible', timeout: 10000 });
        await page.waitForTimeout(300);
        const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.keyboard.press('F9')]);
        if (!/\.gif$/.test(download.suggestedFilename())) throw new Error(`F9 gave ${download.suggestedFilename()}`);
        if (page.problems.length) throw new Error(`the open page: ${page.problems.join('; ')}`);

        // The next load is the new build, and the old one's cache goes once
        // no page uses it.
        await page.reload();
        const css = await page.evaluate(() => fetch('page.css').then((r) => r.text()));
        if (!css.includes('a new build')) throw new Error('the new build is not served');
        await settle(page);
        for (let until = Date.now() + 30000; ; await page.waitForTimeout(200)) {
          const now = await builds();
          if (now.length === 1 && now[0] === newBuild) break;
          if (Date.now() > until) throw new Error(`the caches once the old build's page has gone: ${now}`);
          // The worker looks at the next request.
          await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.text()));
        }

        // Offline, from the cache: the page runs.
        await context.setOffline(true);
        await page.reload();
        await settle(page);
        await context.close();
      } finally {
        copy.server.close();
        rmSync(folder, { recursive: true, force: true });
      }
    },
  },
  {
    name: '?help scrolls and lists only what the page takes; the stats line',
    async run(browser) {
      const page = await openPhone(browser, '?help');
      await waitFor(page, (s) => s.state === 'help', 'the help');
      const text = await page.textContent('#text');
      for (const want of ['clock=HH:MM:SS', 'keys=SCRIPT', 'speed=N|max', 'F2'])
        if (!text.includes(want)) throw new Error(`the help lacks ${want}`);
      // The option lines (the shared help of an option may still mention
      // another in passing).
      for (const refused of ['headless', 'screenshot', 'keys-file', 'save-keys', 'record', 'record-quiet', 'trace', 'aspect'])
        if (new RegExp(`^ {6}${refused}[ =\n]`, 'm').test(text)) throw new Error(`the help lists ${refused}`);
      if (text.includes('--')) throw new Error('the help names command-line options');
      // A page of its own, readable on a narrow phone: no line wider than
      // the screen, no small print, the gestures beside the keys.
      await resize(page, 360, 740);
      const read = await page.evaluate(() => ({
        wide: document.documentElement.scrollWidth,
        smallest: Math.min(...Array.from(document.querySelectorAll('#text dd, #text dt, #text p'))
          .map((e) => parseFloat(getComputedStyle(e).fontSize))),
        monospace: document.querySelectorAll('#text pre').length,
      }));
      if (read.wide > 360 || read.smallest < 13 || read.monospace) throw new Error(`the help at 360 px: ${JSON.stringify(read)}`);
      for (const want of ['Swipe', 'Long press', 'Tap', 'record-speed=X'])
        if (!text.includes(want)) throw new Error(`the help lacks ${want}`);
      for (const refused of ['stderr', 'exit', 'headless'])
        if (text.includes(refused)) throw new Error(`the help mentions ${refused}`);
      const help = await box(page, '#text');
      if (help.top < 0) throw new Error(`the help begins ${-help.top} px above the page`);
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      const end = await box(page, '#text');
      if (end.bottom > 740 + 1 || end.top >= help.top) throw new Error(`the help does not scroll: ${JSON.stringify(end)}`);
      await page.context().close();

      const stats = await open(browser, '?clock=12:00:00&keys=0&stats');
      await stats.waitForFunction(() => document.getElementById('stats').textContent !== '');
      const line = await stats.innerText('#status');
      if (!/polls\/s \(PageUp, PageDown\), (.*, )?\d+ fps, \d+ polls\/s/.test(line) || line.includes('  '))
        throw new Error(`the status line says "${line}"`);
      await stats.close();
    },
  },
];

const BROWSER_ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
const server = await serve(site);
const browser = await chromium.launch({
  executablePath: onPath('chromium'),
  args: BROWSER_ARGS,
});
// The page on a phone-sized screen, as the README shows it: a fixed run held
// at a fixed poll, so that the screen is the same on every make of it (the
// status line gives the polls of its last refresh, four times a second).
async function docsScreenshot(browser, file) {
  const context = await browser.newContext({ viewport: { width: 400, height: 800 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.goto(server.url + '?clock=12:34:56.78&keys=0,@50000,right,up,@200000,ctrl-s&speed=max');
  await waitFor(page, (s) => s.state === 'running' && s.polls >= 200000, 'the hold', 120000);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
  writeFileSync(file + '.tmp', await page.screenshot());
  renameSync(file + '.tmp', file);
  await context.close();
}

let passed = 0, failed = 0;
if (process.argv.includes('--docs-screenshot')) {
  try {
    await docsScreenshot(browser, option('--docs-screenshot'));
  } finally {
    await browser.close();
    server.server.close();
  }
  process.exit(0);
}
try {
  const only = process.argv.includes('--only') ? option('--only') : '';
  for (const c of cases) {
    if (!c.name.includes(only)) continue;
    const start = Date.now();
    try {
      await c.run(browser);
      ++passed;
      console.log(`ok: ${c.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: ${c.name}: ${error.message}`);
    }
  }
} finally {
  await browser.close();
  server.server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
