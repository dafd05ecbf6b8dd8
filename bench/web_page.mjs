// The browser page in Debian's Chromium: its size, the time from navigation to its first
// frame, a key's time to the changed picture, and what the idle page costs, each as a
// "result" line for bench/run (medians over RUNS runs, 5 by default).
//
//   node bench/web_page.mjs [build/web]      (make web builds the page; make bench runs this)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchChromium, openPage, chord, until } from '../tests/web/chromium.mjs';

const webDir = path.resolve(process.argv[2] || 'build/web');
const pagePath = path.join(webDir, 'quillmark.html');
if (!fs.existsSync(pagePath)) {
  console.error(`${pagePath} is missing: make web builds it`);
  process.exit(1);
}
const runs = Number(process.env.RUNS || 5);
const idleSeconds = 5;
const results = [];
function result(what, target, measured, met) {
  results.push(`result\t${what}\t${target}\t${measured}\t${met === null ? 'info' : met ? 'met' : 'MISSED'}`);
}
const median = values => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const kilobytes = bytes => (bytes / 1024).toFixed(0) + ' KB';

// ---- size
const pageBytes = fs.statSync(pagePath).size;
const gzipped = zlib.gzipSync(fs.readFileSync(pagePath), { level: 9 }).length;
const servedBytes = ['quillmark.html', 'quillmark.wasm']
  .map(name => fs.statSync(path.join(webDir, 'served', name)).size).reduce((a, b) => a + b, 0);
console.log(`page: ${pageBytes} bytes (${gzipped} gzipped); served page and wasm: ${servedBytes} bytes`);
result('web page: size of the single file', '<= 600 KB', kilobytes(pageBytes), pageBytes <= 600 * 1024);
result('web page: single file gzipped', '-', kilobytes(gzipped), null);
result('web page: served page + wasm', '-', kilobytes(servedBytes), null);

const launched = await launchChromium();
if (launched.skip) {
  console.error(`Chromium cannot start here: ${launched.skip}`);
  for (const what of ['navigation to first frame', 'key to changed picture', 'idle CPU'])
    result(`web page: ${what}`, '-', 'not measured', false);
  console.log(results.join('\n'));
  process.exit(1);
}
const browser = launched.browser;

// ---- navigation to the first frame: the page's clock starts at navigation
const firstFrames = [];
for (let run = 0; run < runs; run++) {
  const page = await openPage(browser, pagePath);
  firstFrames.push(await page.evaluate(() => window.quillmark.firstFrameAt));
  await page.close();
}
console.log(`navigation to first frame, ms: ${firstFrames.map(t => t.toFixed(1)).join(' ')}`);
result('web page: navigation to first frame, ms', '-', median(firstFrames).toFixed(1), null);

// ---- a key to the changed picture, as the window's is measured: Alt+L on the main screen
// draws the List button pressed at once. From the key's event to the frame handed to the
// canvas, and to the browser's next frame after that; Escape leads back from the mask dialog.
const toPresent = [], toPaint = [];
for (let run = 0; run < runs; run++) {
  const page = await openPage(browser, pagePath);
  await page.keyboard.press('Space');
  await new Promise(resolve => setTimeout(resolve, 500));
  // The page notes each key's time before it wakes the program, which then draws at once.
  await page.evaluate(() => {
    window.keyTimes = [];
    const present = Module.quillmarkPage.present;
    Module.quillmarkPage.present = rgba => {
      present(rgba);
      const keyAt = window.quillmark.lastKeyAt;
      const last = window.keyTimes[window.keyTimes.length - 1];
      if (window.measuring && keyAt !== null && (!last || last.keyAt !== keyAt)) {
        window.measuring = false;
        const times = { keyAt, presentAt: performance.now(), paintAt: null };
        window.keyTimes.push(times);
        requestAnimationFrame(() => { times.paintAt = performance.now(); });
      }
    };
  });
  for (let key = 0; key < 10; key++) {
    const before = await page.evaluate(() => { window.measuring = true; return window.keyTimes.length; });
    await chord(page, ['Alt'], 'KeyL');
    await until(() => page.evaluate(n => window.keyTimes.length > n && window.keyTimes.at(-1).paintAt !== null, before), 1000, 5);
    await new Promise(resolve => setTimeout(resolve, 700));
    await page.keyboard.press('Escape');
    await new Promise(resolve => setTimeout(resolve, 500));
  }
  const times = await page.evaluate(() => window.keyTimes);
  for (const t of times) {
    if (t.presentAt !== null) toPresent.push(t.presentAt - t.keyAt);
    if (t.paintAt !== null) toPaint.push(t.paintAt - t.keyAt);
  }
  await page.close();
}
const keyMedian = median(toPresent);
console.log(`key to changed picture, ms: median ${keyMedian.toFixed(2)}, max ${Math.max(...toPresent).toFixed(2)} over ${toPresent.length} keys; to the next painted frame: median ${median(toPaint).toFixed(2)}`);
result('web page: key to changed picture, median ms', '<= 17', keyMedian.toFixed(2), keyMedian <= 17);
result('web page: key to changed picture, max ms', '-', Math.max(...toPresent).toFixed(2), null);
result('web page: key to next painted frame, median ms', '-', median(toPaint).toFixed(2), null);

// ---- the idle page on its main screen: the CPU time of the browser's renderers over
// idleSeconds with it open alone, against a blank page measured the same way (the anchor);
// and its main thread's busy time as the browser counts it
async function rendererSeconds(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter(p => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}
async function idleShare(page) {
  const cdp = await browser.target().createCDPSession();
  const before = await rendererSeconds(cdp);
  const tasksBefore = (await page.metrics()).TaskDuration;
  await new Promise(resolve => setTimeout(resolve, idleSeconds * 1000));
  const tasks = (await page.metrics()).TaskDuration - tasksBefore;
  const renderers = (await rendererSeconds(cdp)) - before;
  await cdp.detach();
  return { renderers: 100 * renderers / idleSeconds, tasks: 100 * tasks / idleSeconds };
}
const idlePage = [], idleTasks = [], idleBlank = [];
for (let run = 0; run < runs; run++) {
  const page = await openPage(browser, pagePath);
  await page.keyboard.press('Space');
  await new Promise(resolve => setTimeout(resolve, 1000));
  const shown = await idleShare(page);
  await page.close();
  const blank = await browser.newPage();
  await blank.goto('about:blank');
  await new Promise(resolve => setTimeout(resolve, 1000));
  const anchor = await idleShare(blank);
  await blank.close();
  idlePage.push(shown.renderers);
  idleTasks.push(shown.tasks);
  idleBlank.push(anchor.renderers);
  console.log(`idle run ${run + 1}: the page's renderer ${shown.renderers.toFixed(2)}% of a core ` +
              `(main thread tasks ${shown.tasks.toFixed(3)}%), a blank page's ${anchor.renderers.toFixed(2)}%`);
}
const idle = median(idlePage);
result('web page: idle main screen, % of one core', '< 1', idle.toFixed(2), idle < 1);
result('web page: idle main screen, main thread tasks %', '-', median(idleTasks).toFixed(3), null);
result('web page: idle blank page (anchor), % of one core', '-', median(idleBlank).toFixed(2), null);
await browser.close();
console.log(results.join('\n'));
process.exit(results.some(line => line.endsWith('\tMISSED')) ? 1 : 0);
