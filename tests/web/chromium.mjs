// Debian's Chromium through puppeteer-core, as the page's tests and benchmarks use it, and
// what the page's tests share: their arguments, the headless runs they compare the page with,
// and the running of their cases.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// { browser } with a fresh profile, or { skip: why } when Chromium cannot start here.
export async function launchChromium() {
  if (!fs.existsSync(CHROMIUM)) return { skip: `${CHROMIUM} not found (apt-get install chromium)` };
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({
      executablePath: CHROMIUM, headless: true, args, timeout: 30000,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-chromium-')),
    });
    return { browser };
  } catch (e) {
    return { skip: `Chromium did not start: ${String(e.message).split('\n')[0]}` };
  }
}

// The page opened from its file (or its address) with the query, once the program has shown
// its first frame; page.pageErrors gathers what the page threw or logged as an error.
// prepare(page), when given, runs before the page loads (and may set another viewport).
export async function openPage(browser, pagePath, query = '', prepare = null) {
  const page = await browser.newPage();
  // Room for the picture at twice its size below the page's bar.
  await page.setViewport({ width: 1300, height: 1000 });
  if (prepare) await prepare(page);
  await page.bringToFront();
  page.pageErrors = [];
  page.on('pageerror', e => page.pageErrors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') page.pageErrors.push('console: ' + m.text()); });
  const address = pagePath.startsWith('http:') ? pagePath : 'file://' + pagePath;
  await page.goto(address + (query ? '?' + query : ''));
  await page.waitForFunction(() => window.quillmark.frames > 0 || window.quillmark.exitCode !== null,
                             { timeout: 15000 });
  return page;
}

export async function chord(page, modifiers, code) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(code);
  for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
}

// Calls check until it answers true or timeoutMs have passed; its last answer.
export async function until(check, timeoutMs = 3000, intervalMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return true;
    if (Date.now() > end) return false;
    await new Promise(resolve => setTimeout(resolve, intervalMs));
  }
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// The arguments of a page test, `node SCRIPT PAGE QUILLMARK`, as absolute paths: PAGE the
// built page (build/web/quillmark.html), QUILLMARK the native program whose headless runs the
// page is compared with. A usage error ends the test with 2, a missing file with 1.
export function pageTestArguments(script) {
  const [pagePath, quillmark] = process.argv.slice(2).map(p => p && path.resolve(p));
  if (!pagePath || !quillmark) {
    console.error(`usage: node ${script} PAGE QUILLMARK`);
    process.exit(2);
  }
  for (const [what, file] of [['the page', pagePath], ['the program', quillmark]]) {
    if (!fs.existsSync(file)) {
      console.error(`${what} ${file} is missing (make web builds the page)`);
      process.exit(1);
    }
  }
  return { pagePath, quillmark };
}

// Writes the file with the bytes, or, for a number, as a sparse file of that size.
export function writeBytes(file, bytes) {
  if (typeof bytes === 'number') {
    fs.closeSync(fs.openSync(file, 'w'));
    fs.truncateSync(file, bytes);
  } else {
    fs.writeFileSync(file, bytes);
  }
}

// The folder root laid out as the page lays out its own: drive C: with the start folder FILES
// and its REPORT folder; files maps names in FILES to their bytes (as writeBytes takes them).
export function headlessFolder(root, files = {}) {
  const start = path.join(root, 'C', 'FILES');
  fs.mkdirSync(path.join(start, 'REPORT'), { recursive: true });
  for (const [file, bytes] of Object.entries(files)) writeBytes(path.join(start, file), bytes);
  return { root, start, printer: path.join(root, 'printouts.txt'), shots: root };
}

// Runs the headless program quillmark in the folder with the script and the options beside
// the folder's own; the shot it wrote by a name is at the path returned for that name.
export function runHeadless(quillmark, folder, script, options = []) {
  const run = spawnSync(quillmark, ['--headless', '--script', '-', '--shots', folder.shots,
                                    '--drive', `C=${path.join(folder.root, 'C')}`,
                                    '--printer', folder.printer, ...options],
                        { cwd: folder.start, input: script, encoding: 'utf8', timeout: 60000 });
  assert(run.status === 0, `the headless program ended with ${run.status}: ${run.stderr}`);
  return name => path.join(folder.shots, name + '.png');
}

// Compares the canvas with a headless shot: the pixels that differ outside the pointer's
// box, and inside it.
export async function compareWithShot(page, shotPath, pointer) {
  const png = fs.readFileSync(shotPath).toString('base64');
  return page.evaluate(async (png, pointer) => {
    const blob = await (await fetch('data:image/png;base64,' + png)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none' });
    const shot = new OffscreenCanvas(640, 480).getContext('2d');
    shot.drawImage(bitmap, 0, 0);
    const want = shot.getImageData(0, 0, 640, 480).data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let outside = 0, inside = 0;
    for (let y = 0; y < 480; y++) {
      for (let x = 0; x < 640; x++) {
        const i = (y * 640 + x) * 4;
        if (have[i] === want[i] && have[i + 1] === want[i + 1] && have[i + 2] === want[i + 2]) continue;
        const inBox = pointer && x >= pointer.x && x < pointer.x + 10 && y >= pointer.y && y < pointer.y + 16;
        if (inBox) inside++; else outside++;
      }
    }
    return { outside, inside };
  }, png, pointer);
}

// Waits until the canvas shows the shot outside the pointer's box (the program draws as it
// goes); fails with what still differed.
export async function showsShot(page, shotPath, what, pointer = null) {
  let last = null;
  const shown = await until(async () => {
    last = await compareWithShot(page, shotPath, pointer);
    return last.outside === 0;
  }, 5000);
  assert(shown, `${what}: ${last.outside} pixels outside the pointer differ from ${path.basename(shotPath)}`);
  return last;
}

export const statusOf = page => page.$eval('#status', e => e.textContent);

// Waits until the page is done with the files it was given (kept in the browser, or not) and
// its status names the name; fails with the status.
export async function filesSettle(page, name, what) {
  assert(await until(async () => await page.evaluate(() => window.quillmark.files === 'ready') &&
                                 (await statusOf(page)).includes(name), 20000),
         `${what}: the page's status is "${await statusOf(page)}"`);
}

// The file given to the page's picker, as a user's choice in the file dialog.
export async function pick(page, file, name) {
  const picker = await page.$('#picker');
  await picker.uploadFile(file);
  await filesSettle(page, name, `the picker did not add ${name}`);
}

// A file named name in the scratch folder's local/, as a user's own file the page is given.
export function localFile(scratch, name, bytes) {
  const file = path.join(scratch, 'local', name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  writeBytes(file, bytes);
  return file;
}

// Serves the files of the folder (not its subfolders) from an address of its own, which is
// an origin of its own to the browser; calls body(origin, server) while it serves. The
// server's requests are each { path, status }; server.stop() ends it before the body does,
// as a network that goes away.
export async function serving(folder, body) {
  const types = { '.html': 'text/html', '.wasm': 'application/wasm', '.js': 'text/javascript',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const requests = [];
  const server = http.createServer((request, response) => {
    const asked = new URL(request.url, 'http://here').pathname;
    const file = path.join(folder, path.basename(asked));
    const found = fs.existsSync(file) && fs.statSync(file).isFile();
    requests.push({ path: asked, status: found ? 200 : 404 });
    if (!found) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  let stopped = false;
  const stop = () => {
    if (stopped) return Promise.resolve();
    stopped = true;
    const closed = new Promise(resolve => server.close(resolve));
    server.closeAllConnections();
    return closed;
  };
  try {
    await body(`http://127.0.0.1:${server.address().port}`, { requests, stop });
  } finally {
    await stop();
  }
}

// Runs each case's body(context) in one Chromium, each in a browser context of its own, whose
// storage starts empty and goes with it (context.browser() is the browser, whose own context
// keeps what it stores on disk, as a browser that installs a page does), printing PASS or FAIL
// for it and the count at the end; a case also fails on an error its pages threw or logged, and
// its pages are closed whether it passed or not. Then removes the scratch folder and
// ends the process: 0 when every case passed, 1 when one failed, 77 (a skip) after saying why
// when Chromium cannot start.
export async function runCases(cases, scratch) {
  const launched = await launchChromium();
  if (launched.skip) {
    console.log(`SKIP: ${launched.skip}`);
    console.log(`0 passed, 0 failed, ${cases.length} skipped`);
    process.exit(77);
  }
  let passed = 0, failed = 0;
  for (const { name, body } of cases) {
    const started = Date.now();
    const context = await launched.browser.createBrowserContext();
    try {
      await body(context);
      const errors = (await launched.browser.pages()).flatMap(page => page.pageErrors || []);
      assert(errors.length === 0, 'page errors: ' + errors.join(' | '));
      passed++;
      console.log(`PASS - ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL - ${name}: ${e.message}`);
    }
    for (const page of await launched.browser.pages()) await page.close().catch(() => {});
    await context.close().catch(() => {});
  }
  await launched.browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
