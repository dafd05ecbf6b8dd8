// The program's timed waits on the page's real clock, in Debian's Chromium, measured from outside the
// program: the canvas's pixels, sampled by the page every millisecond it is free against the
// headless program's shots, the program's end as the page sees it, and the Web Audio calls the
// page makes for the speaker. Nothing is pressed while a time runs.
//
//   node tests/web/times_test.mjs PAGE QUILLMARK
//
// PAGE is the built page (build/web/quillmark.html), QUILLMARK the native program whose
// headless runs give the pictures to look for. Exits 77 (a skip) after saying why when
// Chromium cannot start, 1 when a time is out of its range.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, chord, headlessFolder, openPage, pageTestArguments, runCases,
         runHeadless } from './chromium.mjs';

const { pagePath, quillmark } = pageTestArguments('times_test.mjs');

const SKIP_SPLASH = 'key esc\nwait 200\n';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-times-'));
let runs = 0;

// The headless program's shots after the script, from a folder of its own laid out as the
// page's (chromium.mjs); files maps names in FILES to their text.
function headlessShots(script, files = {}) {
  return runHeadless(quillmark, headlessFolder(path.join(scratch, String(runs++)), files), script);
}

// What the page does to watch itself: whenShows(box, rgba) resolves with performance.now() at
// the first sample of the canvas whose box holds those pixels (a sample every everyMs, 1 unless
// told: sampling takes its share of the page's time), whenEnded() at the first that finds the
// program ended, either with null after 20 s. window.audioCalls gathers the speaker's oscillators as they start
// and stop. Installed before the page loads, so that the first frame is seen too.
function installWatch() {
  window.audioCalls = [];
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.audioCalls.push({ at: performance.now(), hz: this.frequency.value, on: true });
    return start.apply(this, args);
  };
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.stop = function (...args) {
    window.audioCalls.push({ at: performance.now(), on: false });
    return stop.apply(this, args);
  };
  // Nothing (null) after 20 s: the page went still.
  const sampleUntil = (check, everyMs = 1) => new Promise(resolve => {
    const end = performance.now() + 20000;
    const tick = () => {
      if (check()) resolve(performance.now());
      else if (performance.now() > end) resolve(null);
      else setTimeout(tick, everyMs);
    };
    tick();
  });
  window.whenShows = (box, want, everyMs) => sampleUntil(() => {
    // The page's own script has made the canvas's context once quillmark is there.
    if (!window.quillmark) return false;
    const have = document.getElementById('screen').getContext('2d')
      .getImageData(box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1).data;
    for (let i = 0; i < have.length; i++) if (have[i] !== want[i]) return false;
    return true;
  }, everyMs);
  window.whenEnded = () => sampleUntil(() => window.quillmark && window.quillmark.exitCode !== null);
}

// The RGBA bytes of a shot's box, as the canvas holds them.
async function boxOf(page, shotPath, box) {
  const png = fs.readFileSync(shotPath).toString('base64');
  return page.evaluate(async (png, box) => {
    const blob = await (await fetch('data:image/png;base64,' + png)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none' });
    const shot = new OffscreenCanvas(640, 480).getContext('2d');
    shot.drawImage(bitmap, 0, 0);
    return Array.from(shot.getImageData(box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1).data);
  }, png, box);
}

const differ = (a, b) => a.some((v, i) => v !== b[i]);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The page opened and watching itself, at its main screen: a key ends the splash, which
// draws its bar full, and the main screen follows.
async function mainScreen(browser) {
  const page = await openPage(browser, pagePath, '', p => p.evaluateOnNewDocument(installWatch));
  await page.keyboard.press('Space');
  await sleep(300);
  return page;
}

// The time from the box showing one picture to it (or another box) showing the next, with
// the action that leads there started while the page watches.
async function between(page, [firstBox, first], [nextBox, next], action) {
  const seen = page.evaluate(async (a, wantA, b, wantB) => {
    const at = await window.whenShows(a, wantA);
    const then = at === null ? null : await window.whenShows(b, wantB);
    return [at, then];
  }, firstBox, first, nextBox, next);
  await action();
  return msBetween(...await seen);
}

// The time between two samples, or a failure when the page went still before either.
function msBetween(from, to) {
  assert(from !== null && to !== null, `the page showed nothing new for 20 s (from ${from} to ${to})`);
  return to - from;
}

// Where a picture pixel is in the page, for the mouse.
async function pagePoint(page, x, y) {
  const r = await page.$eval('#screen', e => { const b = e.getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width }; });
  const scale = r.w / 640;
  return [r.x + (x + 0.5) * scale, r.y + (y + 0.5) * scale];
}

async function splash(browser) {
  const title = { x1: 200, y1: 150, x2: 440, y2: 172 };
  const shot = headlessShots('wait 1000\nshot splash\nkey esc\nwait 200\nshot main\nkey alt+q\n');
  const blank = await browser.newPage();
  const [splashBox, mainBox] = [await boxOf(blank, shot('splash'), title), await boxOf(blank, shot('main'), title)];
  await blank.close();
  assert(differ(splashBox, mainBox), 'the splash and the main screen look alike in the title\'s box');
  // The first frame comes before openPage returns: it is watched for from the start. Ten
  // seconds are measured to 10 ms, with samples that leave the page its time.
  const page = await openPage(browser, pagePath, '', async p => {
    await p.evaluateOnNewDocument(installWatch);
    await p.evaluateOnNewDocument((box, want) => {
      window.splashShown = window.whenShows(box, want, 10);
    }, title, splashBox);
  });
  const [shown, ended] = await page.evaluate(async (box, want) =>
    [await window.splashShown, await window.whenShows(box, want, 10)], title, mainBox);
  return [msBetween(shown, ended)];
}

async function aboutGlide(browser) {
  const button = { x1: 186, y1: 18, x2: 246, y2: 36 };
  const lines = { x1: 163, y1: 240, x2: 474, y2: 292 };
  const shot = headlessShots(SKIP_SPLASH + 'key alt+a\nwait 100\nshot pressed\nwait 3000\nshot about\nkey esc\nwait 300\nkey alt+q\n');
  const page = await mainScreen(browser);
  return [await between(page, [button, await boxOf(page, shot('pressed'), button)],
                        [lines, await boxOf(page, shot('about'), lines)], () => chord(page, ['Alt'], 'KeyA'))];
}

async function quitPause(browser) {
  const button = { x1: 248, y1: 18, x2: 300, y2: 36 };
  const shot = headlessShots(SKIP_SPLASH + 'key alt+q\nwait 100\nshot quit\n');
  const page = await mainScreen(browser);
  const pressed = await boxOf(page, shot('quit'), button);
  const seen = page.evaluate(async (box, want) => [await window.whenShows(box, want), await window.whenEnded()],
                             button, pressed);
  await chord(page, ['Alt'], 'KeyQ');
  const ms = msBetween(...await seen);
  assert(await page.evaluate(() => window.quillmark.exitCode) === 0, 'Alt+Q did not end the program with 0');
  return [ms];
}

async function dialogButton(browser) {
  const escape = { x1: 330, y1: 350, x2: 390, y2: 368 };
  const heading = { x1: 180, y1: 95, x2: 440, y2: 122 };
  const shot = headlessShots(SKIP_SPLASH + 'shot main\nkey alt+f\nwait 400\ntype A.TXT\nkey enter\nwait 500\n' +
                             'shot dialog\nkey esc\nwait 50\nshot pressed\nwait 300\nkey alt+q\n', { 'A.TXT': 'abc\r\n' });
  const page = await mainScreen(browser);
  await page.evaluate(() => Module.FS.writeFile('/C/FILES/A.TXT', 'abc\r\n'));
  await chord(page, ['Alt'], 'KeyF');
  await sleep(700);
  await page.keyboard.type('A.TXT');
  await page.keyboard.press('Enter');
  const dialog = await boxOf(page, shot('dialog'), heading);
  assert(await page.evaluate((box, want) => window.whenShows(box, want), heading, dialog) !== null,
         'the report dialog did not open');
  return [await between(page, [escape, await boxOf(page, shot('pressed'), escape)],
                        [heading, await boxOf(page, shot('main'), heading)], () => page.keyboard.press('Escape'))];
}

// The popup's highlight, the pointer moved to the other item just after each move of it: the
// time from one move of the highlight to the next.
async function popupPasses(browser) {
  const frames = { x1: 206, y1: 128, x2: 235, y2: 157 };
  const shot = headlessShots(SKIP_SPLASH + 'mouse 200 100\nbuttons 2\nwait 300\nmouse 240 136\nwait 300\nshot one\n' +
                             'mouse 240 151\nwait 300\nshot two\nmouse 400 300\nwait 300\nbuttons 0\nwait 300\nkey alt+q\n');
  const page = await mainScreen(browser);
  const items = [await boxOf(page, shot('one'), frames), await boxOf(page, shot('two'), frames)];
  assert(differ(items[0], items[1]), 'the two highlights look alike');
  await page.mouse.move(...await pagePoint(page, 200, 100));
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(...await pagePoint(page, 240, 136));
  let last = await page.evaluate((box, want) => window.whenShows(box, want), frames, items[0]);
  const passes = [];
  for (let i = 0; i < 8; i++) {
    await sleep(20);
    const next = (i + 1) % 2;
    const seen = page.evaluate((box, want) => window.whenShows(box, want), frames, items[next]);
    await page.mouse.move(...await pagePoint(page, 240, next ? 151 : 136));
    const at = await seen;
    passes.push(msBetween(last, at));
    last = at;
  }
  await page.mouse.move(...await pagePoint(page, 400, 300));
  await page.mouse.up({ button: 'right' });
  return passes;
}

// The file-name field's cursor: when it starts to show, and when it is erased, cycle by cycle.
async function blinks(browser) {
  const cell = { x1: 186, y1: 195, x2: 193, y2: 202 };
  const shot = headlessShots(SKIP_SPLASH + 'key alt+f\nwait 400\nshot shown\nwait 300\nshot erased\n' +
                             'key esc\nwait 300\nkey space\nwait 300\nkey alt+q\n');
  const page = await mainScreen(browser);
  const [shown, erased] = [await boxOf(page, shot('shown'), cell), await boxOf(page, shot('erased'), cell)];
  assert(differ(shown, erased), 'the cursor shown and erased look alike');
  await chord(page, ['Alt'], 'KeyF');
  const times = await page.evaluate(async (box, shown, erased) => {
    const times = [];
    for (let i = 0; i < 7 && !times.flat().includes(null); i++) {
      const on = await window.whenShows(box, shown);
      times.push([on, on === null ? null : await window.whenShows(box, erased)]);
    }
    return times;
  }, cell, shown, erased);
  assert(times.flat().every(t => t !== null), `the cursor stopped blinking: ${JSON.stringify(times)}`);
  return times;
}
async function blinkCycles(browser) {
  const times = await blinks(browser);
  return times.slice(1).map(([shown], i) => shown - times[i][0]);
}
async function cursorShown(browser) {
  // The first blink may have begun before the field was watched.
  return (await blinks(browser)).slice(1).map(([shown, erased]) => erased - shown);
}

// The tone the keys lead to: how long the oscillator ran, and at what frequency.
async function tone(browser, keys, hz) {
  const page = await mainScreen(browser);
  await page.evaluate(() => { window.audioCalls = []; });
  for (const [modifiers, code] of keys) {
    await chord(page, modifiers, code);
    await sleep(modifiers.length ? 700 : 50);
  }
  await sleep(1000);
  const calls = await page.evaluate(() => window.audioCalls);
  const on = calls.findIndex(c => c.on);
  assert(on >= 0 && calls[on + 1] && !calls[on + 1].on, `no tone started and stopped: ${JSON.stringify(calls)}`);
  assert(calls[on].hz === hz, `the tone is ${calls[on].hz} Hz, not ${hz}`);
  return [calls[on + 1].at - calls[on].at];
}

// One of the program's timed waits: its figure, the range a run on a shared machine may measure, and
// how it is measured (several figures where the time repeats, as the blink's cycles do).
const cases = [
  { name: 'the splash', expectedMs: 10050, lowestMs: 9800, highestMs: 12000, measure: splash },
  // The About button's 300 ms, then 13 steps of 50 + 100 ms.
  { name: 'the About glide', expectedMs: 2250, lowestMs: 2150, highestMs: 2700, measure: aboutGlide },
  // The program's end takes a moment after the pause.
  { name: 'the Quit button\'s pause to the end', expectedMs: 300, lowestMs: 280, highestMs: 650, measure: quitPause },
  { name: 'the report dialog\'s ESC button', expectedMs: 100, lowestMs: 85, highestMs: 250, measure: dialogButton },
  { name: 'a pass of the popup', expectedMs: 100, lowestMs: 80, highestMs: 150, measure: popupPasses },
  { name: 'the cursor\'s blink cycle', expectedMs: 550, lowestMs: 500, highestMs: 610, measure: blinkCycles },
  { name: 'the cursor shown', expectedMs: 250, lowestMs: 200, highestMs: 310, measure: cursorShown },
  { name: '"Error Opening File !" at 1000 Hz', expectedMs: 100, lowestMs: 85, highestMs: 160,
    measure: b => tone(b, [[['Alt'], 'KeyF'], [[], 'Escape']], 1000) },
  { name: '"Invalid path !!" at 500 Hz', expectedMs: 300, lowestMs: 280, highestMs: 390,
    measure: b => tone(b, [[[], 'F2'], [[], 'KeyZ'], [[], 'KeyZ'], [[], 'Enter']], 500) },
];

const median = figures => [...figures].sort((a, b) => a - b)[Math.floor(figures.length / 2)];

// Each case passes when the median of its figures lies in its range.
await runCases(cases.map(c => ({
  name: c.name,
  body: async browser => {
    const figures = await c.measure(browser);
    assert(figures.length > 0, 'nothing measured');
    const ms = median(figures);
    const each = figures.map(f => Math.round(f)).join(' ');
    console.log(`${c.name}: ${Math.round(ms)} ms measured (median of ${each}), ${c.expectedMs} ms expected`);
    assert(ms >= c.lowestMs && ms <= c.highestMs, `${Math.round(ms)} ms is outside ${c.lowestMs} to ${c.highestMs} ms`);
  },
})), scratch);
