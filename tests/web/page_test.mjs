// The browser page in Debian's Chromium, against the headless program on the same clock and
// folder: the page's canvas must show what the headless shots hold, pixel for pixel.
//
//   node tests/web/page_test.mjs PAGE QUILLMARK
//
// PAGE is the built page (build/web/quillmark.html), QUILLMARK the native program whose
// headless runs give the shots and printouts to compare with. Exits 77 (a skip) after
// saying why when Chromium cannot start, 1 when a test fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, chord, compareWithShot, filesSettle, headlessFolder as headlessFolderAt, localFile as localFileAt,
         openPage, pageTestArguments, pick, runCases, runHeadless as runHeadlessProgram, serving,
         showsShot, statusOf, until } from './chromium.mjs';

const { pagePath, quillmark } = pageTestArguments('page_test.mjs');

const CLOCK = '2026-03-14T09:30';
const LETTER = 'Dear Sir,\r\nthank you for the letter of the 2nd.\r\nYours, A. B.\r\n';
// The page holds files up to this size.
const FILE_LIMIT_BYTES = 1024 * 1024 * 1024;
const SKIP_SPLASH = 'key esc\nwait 200\n';
const COUNT_LETTER = 'key alt+f\nwait 400\ntype LETTER.TXT\nkey enter\nwait 500\n';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-page-'));

// A folder of the scratch folder's laid out as the page's own (chromium.mjs).
const headlessFolder = (name, files = {}) => headlessFolderAt(path.join(scratch, name), files);
// Runs the headless program in the folder with the script, on the page's clock.
const runHeadless = (folder, script) => runHeadlessProgram(quillmark, folder, script, ['--clock', CLOCK]);

// The page after its splash, ended by a key as a user would.
async function mainScreen(page) {
  await page.keyboard.press('Space');
}

async function typeKeys(page, text) {
  await page.keyboard.type(text);
}

const localFile = (name, bytes) => localFileAt(scratch, name, bytes);

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('the main screen is the headless one, with the pointer drawn over it', async (browser) => {
  const shot = runHeadless(headlessFolder('main'), SKIP_SPLASH + 'shot main\nkey alt+q\n');
  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await mainScreen(page);
  // The pointer at picture pixel (320, 240), at the page's scale of 2.
  const box = await page.$eval('#screen', e => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width }; });
  assert(box.w === 1280, `the canvas is ${box.w} pixels wide at a scale of 2, not 1280`);
  await page.mouse.move(box.x + 641, box.y + 481);
  const seen = await showsShot(page, shot('main'), 'the main screen', { x: 320, y: 240 });
  assert(await until(async () => (await compareWithShot(page, shot('main'), { x: 320, y: 240 })).inside > 20),
         `the pointer is not drawn over the picture (${seen.inside} pixels in its box differ)`);
  await page.mouse.move(box.x + 1400, box.y + 100);
  assert(await until(async () => (await compareWithShot(page, shot('main'), null)).outside === 0),
         'the pointer stays drawn after the page\'s pointer left the picture');
});

test('the listing of all files and a file picked in its grid are the headless ones', async (browser) => {
  const files = { 'LETTER.TXT': LETTER, 'NOTES.TXT': 'notes\r\n', 'a long name.text': 'long\r\n' };
  const shot = runHeadless(headlessFolder('listing', files), SKIP_SPLASH + 'key f3\nwait 500\nshot listing\n' +
                           'key space\nkey right\nwait 200\nshot grid\nkey enter\nwait 500\nshot report\n' +
                           'key esc\nwait 300\nkey esc\nwait 300\nkey alt+q\n');
  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await mainScreen(page);
  for (const [name, text] of Object.entries(files)) await pick(page, localFile(name, text), name);
  await page.keyboard.press('F3');
  await showsShot(page, shot('listing'), 'the listing');
  // The grid reads the listing file back, which the listing holds since it wrote it.
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowRight');
  await showsShot(page, shot('grid'), 'the grid');
  await page.keyboard.press('Enter');
  await showsShot(page, shot('report'), 'the report of the file picked in the grid');
});

test('every key the program uses reaches it, and the browser keeps none', async (browser) => {
  const page = await openPage(browser, pagePath);
  await mainScreen(page);
  await page.evaluate(() => {
    window.keysPrevented = [];
    document.addEventListener('keydown', e => window.keysPrevented.push([e.code, e.defaultPrevented]));
  });
  const origin = await page.evaluate(() => performance.timeOrigin);
  const keys = [
    [[], 'ArrowUp', [0, 72]], [[], 'ArrowDown', [0, 80]], [[], 'ArrowLeft', [0, 75]],
    [[], 'ArrowRight', [0, 77]], [[], 'Enter', [13, 0]], [[], 'Escape', [27, 0]],
    [[], 'Tab', [9, 0]], [[], 'Backspace', [8, 0]], [[], 'Space', [32, 0]],
    [['Alt'], 'KeyE', [0, 18]], [['Alt'], 'KeyD', [0, 32]], [['Alt'], 'KeyP', [0, 25]],
    [[], 'F1', [0, 59]], [['Alt'], 'KeyA', [0, 30]], [[], 'F2', [0, 60]], [[], 'F3', [0, 61]],
    [['Alt'], 'KeyL', [0, 38]], [['Alt'], 'KeyR', [0, 19]], [['Alt'], 'KeyF', [0, 33]],
    [['Alt'], 'KeyQ', [0, 16]],
  ];
  const before = await page.evaluate(() => window.quillmark.keystrokes.length);
  for (const [modifiers, code] of keys) await chord(page, modifiers, code);
  const taken = await page.evaluate(n => window.quillmark.keystrokes.slice(n), before);
  const prevented = await page.evaluate(() => window.keysPrevented.filter(([code]) => !code.startsWith('Alt')));
  keys.forEach(([modifiers, code, keystroke], i) => {
    const name = [...modifiers, code].join('+');
    assert(JSON.stringify(taken[i]) === JSON.stringify(keystroke),
           `${name} gave the keystroke ${JSON.stringify(taken[i])}, not ${JSON.stringify(keystroke)}`);
    assert(prevented[i] && prevented[i][0] === code && prevented[i][1], `${name} was left to the browser`);
  });
  assert(await page.evaluate(() => performance.timeOrigin) === origin, 'the keys made the page load anew');
});

test('a picked file counted by keys, printed, and its report kept across a reload', async (browser) => {
  const folder = headlessFolder('count', { 'LETTER.TXT': LETTER });
  const shot = runHeadless(folder, SKIP_SPLASH + COUNT_LETTER +
                           'shot report\nkey alt+p\nwait 300\nkey space\nwait 300\nkey esc\nwait 300\nkey alt+q\n');
  runHeadless(folder, SKIP_SPLASH + 'key alt+r\nwait 1000\nshot viewer\nkey esc\nwait 400\nkey alt+q\n');
  const printout = fs.readFileSync(folder.printer);
  assert(printout.length > 100, 'the headless printout is empty');

  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await mainScreen(page);
  await pick(page, localFile('LETTER.TXT', LETTER), 'LETTER.TXT');
  await chord(page, ['Alt'], 'KeyF');
  await typeKeys(page, 'LETTER.TXT');
  await page.keyboard.press('Enter');
  await showsShot(page, shot('report'), 'the report dialog');

  await chord(page, ['Alt'], 'KeyP');
  await page.waitForFunction(() => window.quillmark.keystrokes.length > 0);
  await new Promise(resolve => setTimeout(resolve, 400));
  await page.keyboard.press('Space');
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
  await browser.setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  // The printout is in the file once the panel has gone and the program waits again.
  assert(await until(() => page.evaluate(() => {
    try { return Module.FS.readFile('/LPT1/PRINTOUTS').length > 0; } catch (e) { return false; }
  })), 'nothing was printed');
  await page.click('#save-printouts');
  const saved = path.join(downloads, 'printouts.txt');
  assert(await until(() => fs.existsSync(saved) && fs.statSync(saved).size > 0), 'Save printouts downloaded nothing');
  assert(Buffer.compare(fs.readFileSync(saved), printout) === 0,
         `the downloaded printouts differ from the headless printer's bytes:\n${fs.readFileSync(saved)}`);

  await page.keyboard.press('Escape');
  assert(await until(() => page.evaluate(() => window.quillmark.reports === 'saved')),
         'the report was not saved: ' + await page.evaluate(() => window.quillmark.reports));
  await page.reload();
  await page.waitForFunction(() => window.quillmark.running && window.quillmark.frames > 0);
  const stored = await page.evaluate(() => Module.FS.readdir('/C/FILES/REPORT'));
  assert(stored.includes('LETTER.REP'), `the reload lost the report: REPORT holds ${stored}`);
  await mainScreen(page);
  await chord(page, ['Alt'], 'KeyR');
  await showsShot(page, shot('viewer'), 'the report viewer after the reload');

  // A deletion is saved as a write is: the next visit finds no report.
  await chord(page, ['Alt'], 'KeyD');
  assert(await until(() => page.evaluate(() => !Module.FS.readdir('/C/FILES/REPORT').includes('LETTER.REP'))),
         'the viewer did not delete the report');
  assert(await until(() => page.evaluate(() => window.quillmark.reports === 'saved')),
         'the deletion was not saved: ' + await page.evaluate(() => window.quillmark.reports));
  await page.reload();
  await page.waitForFunction(() => window.quillmark.running && window.quillmark.frames > 0);
  const left = await page.evaluate(() => Module.FS.readdir('/C/FILES/REPORT'));
  assert(!left.includes('LETTER.REP'), 'the deleted report came back after a reload');
});

// Drops files as a user's drag would, onto the element with the id.
async function drop(page, id, files) {
  await page.evaluate((id, files) => {
    const dropped = new DataTransfer();
    for (const [name, text] of files) dropped.items.add(new File([text], name));
    document.getElementById(id).dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, id, files);
  for (const [name] of files) await filesSettle(page, name, `the drop did not add ${name}`);
}

test('a drop joins the start folder, and onto the picture types the first file\'s DOS path', async (browser) => {
  const folder = headlessFolder('drop', { 'LETTER.TXT': LETTER, 'NOTE.TXT': 'note\r\n' });
  const shot = runHeadless(folder, SKIP_SPLASH + 'key alt+f\nwait 400\ntype C:\\FILES\\LETTER.TXT\nkey enter\n' +
                           'wait 500\nshot report\nkey esc\nwait 300\nkey alt+q\n');
  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await mainScreen(page);
  await chord(page, ['Alt'], 'KeyF');
  // Beside the picture a drop only adds; onto it, it types the first file's path alone.
  await drop(page, 'bar', [['NOTE.TXT', 'note\r\n']]);
  await drop(page, 'screen', [['LETTER.TXT', LETTER], ['OTHER.TXT', 'other\r\n']]);
  const bytes = await page.evaluate(() => Array.from(Module.FS.readFile('/C/FILES/LETTER.TXT')));
  assert(Buffer.from(bytes).toString() === LETTER, 'the dropped file holds other bytes');
  await new Promise(resolve => setTimeout(resolve, 300));
  await page.keyboard.press('Enter');
  await showsShot(page, shot('report'), 'the report of the dropped file');
});

test('a drop onto the picture of a file the page cannot add beeps', async (browser) => {
  const page = await openPage(browser, pagePath);
  await mainScreen(page);
  await page.evaluate(() => {
    window.beeps = [];
    const beep = Module.quillmarkPage.beep;
    Module.quillmarkPage.beep = (hz, ms) => { window.beeps.push([hz, ms]); beep(hz, ms); };
  });
  // The start folder's REPORT folder takes the name.
  await page.evaluate(() => {
    const dropped = new DataTransfer();
    dropped.items.add(new File(['x'], 'REPORT'));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  });
  await filesSettle(page, 'REPORT is not added', 'the page did not refuse the file');
  assert(await until(() => page.evaluate(() => window.beeps.length > 0)), 'the refused drop did not beep');
  assert(JSON.stringify(await page.evaluate(() => window.beeps)) === '[[1000,100]]', 'the beep is not 1000 Hz for 100 ms');
});

// A script may name a dropped file with a path; a picker never does. Each lands in the start
// folder under its last part, or is refused when that names no file.
test('a dropped file\'s name is its last part, and a name of no file is refused', async (browser) => {
  const page = await openPage(browser, pagePath);
  await mainScreen(page);
  // The printer's capture holds a printout already.
  await page.evaluate(() => Module.FS.writeFile('/LPT1/PRINTOUTS', 'printed\r\n'));
  const cases = [
    // [the dropped file's name, the name it is added as, or null when it is refused]
    ['../../LPT1/PRINTOUTS', 'PRINTOUTS'],
    ['REPORT/NOTES.REP', 'NOTES.REP'],
    ['..\\..\\LETTER.TXT', 'LETTER.TXT'],
    ['..', null],
    ['.', null],
    ['', null],
    ['FOLDER/', null],
    ['a/b/..', null],
  ];
  await page.evaluate((cases) => {
    const dropped = new DataTransfer();
    for (const [name] of cases) dropped.items.add(new File([`bytes of ${name}`], name));
    document.getElementById('bar').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, cases);
  await filesSettle(page, 'Added', 'the drop added nothing');
  const said = await statusOf(page);
  const added = cases.filter(([, as]) => as !== null).map(([, as]) => as);
  assert(said.startsWith('Added to C:\\FILES and kept in this browser: ' + added.join(', ') + '. '),
         `the page said: ${said}`);
  for (const [name, as] of cases) {
    if (as === null) {
      assert(said.includes(`"${name}" is not added: it names no file`), `"${name}" was not refused: ${said}`);
      continue;
    }
    const bytes = await page.evaluate(as => new TextDecoder().decode(Module.FS.readFile('/C/FILES/' + as)), as);
    assert(bytes === `bytes of ${name}`, `C:\\FILES\\${as} holds "${bytes}", not the file named "${name}"`);
  }
  const untouched = await page.evaluate(() => ({
    printouts: new TextDecoder().decode(Module.FS.readFile('/LPT1/PRINTOUTS')),
    reports: Module.FS.readdir('/C/FILES/REPORT'),
    top: Module.FS.readdir('/C'),
  }));
  assert(untouched.printouts === 'printed\r\n', `the printer's capture now holds "${untouched.printouts}"`);
  assert(!untouched.reports.includes('NOTES.REP'), `a drop wrote into REPORT: ${untouched.reports}`);
  assert(JSON.stringify(untouched.top.sort()) === '[".","..","FILES"]', `drive C: holds ${untouched.top}`);
});

// The browser keeps 1 GiB of the files in all: with a small file kept, one of 1 GiB is there
// for this visit only, however much room the browser's storage has.
test('a file at the page\'s limit counts, for this visit only beside another; one larger is refused, and its name then cannot be opened', async (browser) => {
  const folder = headlessFolder('limit', { 'BIG.TXT': FILE_LIMIT_BYTES, 'LETTER.TXT': LETTER });
  const shot = runHeadless(folder, SKIP_SPLASH + 'key alt+f\nwait 400\ntype BIG.TXT\nkey enter\nwait 500\n' +
                           'shot big\nkey esc\nwait 300\nkey alt+f\nwait 400\ntype HUGE.TXT\nkey enter\n' +
                           'wait 300\nshot huge\nkey space\nwait 300\nkey alt+q\n');
  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await mainScreen(page);
  await pick(page, localFile('HUGE.TXT', FILE_LIMIT_BYTES + 1), 'HUGE.TXT');
  const said = await statusOf(page);
  assert(said === 'HUGE.TXT is not added: at 1,073,741,825 bytes it is larger than this page can hold ' +
                  '(1,073,741,824 bytes)', `the page said: ${said}`);
  await pick(page, localFile('LETTER.TXT', LETTER), 'LETTER.TXT');
  await pick(page, localFile('BIG.TXT', FILE_LIMIT_BYTES), 'BIG.TXT');
  const bigSaid = await statusOf(page);
  const room = (FILE_LIMIT_BYTES - LETTER.length).toLocaleString('en');
  assert(bigSaid === 'Added to C:\\FILES for this visit only, not kept in this browser: BIG.TXT (at ' +
                     `1,073,741,824 bytes it is larger than the ${room} bytes this browser has room for)`,
         `the page said: ${bigSaid}`);
  const held = await page.$eval('#files-held', e => e.textContent);
  assert(held === `C:\\FILES: 2 files, 1024.0 MB, 1 kept (${LETTER.length} bytes)`, `the page says it holds "${held}"`);
  await chord(page, ['Alt'], 'KeyF');
  await typeKeys(page, 'BIG.TXT');
  await page.keyboard.press('Enter');
  await showsShot(page, shot('big'), 'the report of a file at the limit');
  await page.keyboard.press('Escape');
  // The file check's beep goes to the page's audio, which runs only while a tone sounds.
  await page.evaluate(() => {
    window.tonesAsked = [];
    const tone = Module.quillmarkPage.tone;
    Module.quillmarkPage.tone = hz => { window.tonesAsked.push(hz); tone(hz); };
  });
  await chord(page, ['Alt'], 'KeyF');
  await typeKeys(page, 'HUGE.TXT');
  await page.keyboard.press('Enter');
  await showsShot(page, shot('huge'), 'the refused file\'s name typed');
  assert(await until(() => page.evaluate(() => window.tonesAsked.join() === '1000,0')),
         'the speaker was asked for ' + await page.evaluate(() => window.tonesAsked.join()));
  assert(await until(() => page.evaluate(() => audio !== null && audio.state === 'suspended')),
         'the page\'s audio did not start and pause again: ' + await page.evaluate(() => audio && audio.state));
});

// What a screen reader meets in the page: each node of Chromium's accessibility tree as its
// role and name, and the role of the node it is in.
async function accessibleNodes(page) {
  const nodes = [];
  const walk = (node, within) => {
    nodes.push({ role: node.role, name: node.name || '', in: within });
    for (const child of node.children || []) walk(child, node.role);
  };
  walk(await page.accessibility.snapshot(), null);
  return nodes;
}

test('one control adds files, and what became of them is said in the page\'s one status', async (browser) => {
  const page = await openPage(browser, pagePath);
  const before = await accessibleNodes(page);
  const adders = before.filter(node => /add|choose|file chosen/i.test(node.name));
  assert(JSON.stringify(adders) === '[{"role":"button","name":"Add text files to C:\\\\FILES","in":"RootWebArea"}]',
         `the controls that add files are ${JSON.stringify(adders)}`);
  await mainScreen(page);
  await pick(page, localFile('LETTER.TXT', LETTER), 'LETTER.TXT');
  const after = await accessibleNodes(page);
  const said = after.filter(node => node.name.includes('LETTER.TXT') || /file chosen/i.test(node.name));
  assert(JSON.stringify(said) ===
         '[{"role":"StaticText","name":"Added to C:\\\\FILES and kept in this browser: LETTER.TXT","in":"status"}]',
         `the page says ${JSON.stringify(said)}`);
});

test('the page in one file carries its icon, and asks a server for nothing it lacks', async (browser) => {
  await serving(path.dirname(pagePath), async (origin, server) => {
    const page = await openPage(browser, `${origin}/quillmark.html`);
    await mainScreen(page);
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const bitmap = await createImageBitmap(await (await fetch(link.href)).blob());
      return { address: link.href.slice(0, 15), size: `${bitmap.width}x${bitmap.height}`,
               manifest: document.querySelector('link[rel="manifest"]') !== null };
    });
    assert(JSON.stringify(icon) === '{"address":"data:image/png,","size":"32x32","manifest":false}',
           `the page's icon: ${JSON.stringify(icon)}`);
    // The browser asks for a page's icon once the page has loaded.
    await new Promise(resolve => setTimeout(resolve, 1000));
    assert(JSON.stringify(server.requests) === '[{"path":"/quillmark.html","status":200}]',
           `the page asked for ${JSON.stringify(server.requests)}`);
  });
});

const SERVED_FILES = ['icon-192.png', 'icon-32.png', 'icon-512.png', 'quillmark.html', 'quillmark.wasm',
                      'quillmark.webmanifest', 'service-worker.js'];

test('the page for serving is an app to install, and once visited it runs with no network', async (browser) => {
  const shot = runHeadless(headlessFolder('served'), SKIP_SPLASH + 'shot main\nkey alt+q\n');
  const folder = path.join(path.dirname(pagePath), 'served');
  assert(JSON.stringify(fs.readdirSync(folder).sort()) === JSON.stringify(SERVED_FILES),
         `served/ holds ${fs.readdirSync(folder)}`);
  await serving(folder, async (origin, server) => {
    // A browser installs a page only from its own profile, and never from a private window.
    const page = await openPage(browser.browser().defaultBrowserContext(), `${origin}/quillmark.html`,
                                `clock=${CLOCK}`);
    // The manifest and its icons, as the browser reads them to install the page.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of manifest.icons) {
        const bitmap = await createImageBitmap(await (await fetch(new URL(icon.src, link.href))).blob());
        icons.push(`${icon.sizes} ${bitmap.width}x${bitmap.height}`);
      }
      return { name: manifest.name, display: manifest.display, start: manifest.start_url, icons };
    });
    assert(JSON.stringify(manifest) === '{"name":"qUiLLmArK","display":"standalone","start":"quillmark.html",' +
                                        '"icons":["192x192 192x192","512x512 512x512"]}',
           `the manifest: ${JSON.stringify(manifest)}`);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert(installabilityErrors.length === 0, `Chromium would not install it: ${JSON.stringify(installabilityErrors)}`);
    assert(await page.evaluate(() => navigator.serviceWorker.ready.then(r => r.active !== null)),
           'no service worker runs for the page');
    const asked = server.requests.length;
    await server.stop();
    await page.reload();
    await page.waitForFunction(() => window.quillmark.frames > 0, { timeout: 15000 });
    await mainScreen(page);
    await showsShot(page, shot('main'), 'the main screen with no network');
    assert(server.requests.length === asked, 'the server answered after it stopped');
  });
});

// The browser's storage made full through the DevTools protocol, for the page's origin alone
// (a fresh one: nothing any other test kept is there).
test('a report the full storage cannot keep is said at once, and kept once there is room', async (browser) => {
  await serving(path.dirname(pagePath), async (origin) => {
    const status = statusOf;
    let page = await openPage(browser, `${origin}/quillmark.html`, `clock=${CLOCK}`);
    assert(await until(async () => await status(page) === '0 reports and 0 files read from this browser'),
           `the status at the first visit is "${await status(page)}"`);
    const cdp = await page.target().createCDPSession();
    // A quota of one byte: the quota of 0 lifts every limit instead.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await mainScreen(page);
    await pick(page, localFile('LETTER.TXT', LETTER), 'LETTER.TXT');
    await chord(page, ['Alt'], 'KeyF');
    await typeKeys(page, 'LETTER.TXT');
    await page.keyboard.press('Enter');
    const refused = 'LETTER.REP could not be kept in this browser: its storage for this page is full';
    assert(await until(async () => (await status(page)).startsWith(refused), 5000),
           `the status after the count in a full storage is "${await status(page)}"`);
    assert(await page.evaluate(() => window.quillmark.reports !== 'saved'), 'the page says the report is kept');

    // Room again: the next pause saves what has not changed since the failed save.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await page.keyboard.press('Escape');
    assert(await until(() => page.evaluate(() => window.quillmark.reports === 'saved'), 5000),
           `the report was not saved once there was room: "${await status(page)}"`);
    assert(await status(page) === 'Reports are kept in this browser', `the status is "${await status(page)}"`);
    await page.close();

    page = await openPage(browser, `${origin}/quillmark.html`, `clock=${CLOCK}`);
    assert(await until(async () => await status(page) === '1 report and 0 files read from this browser'),
           `the status at the next visit is "${await status(page)}"`);
    const stored = await page.evaluate(() => Module.FS.readdir('/C/FILES/REPORT'));
    assert(stored.includes('LETTER.REP'), `the next visit lost the report: REPORT holds ${stored}`);
  });
});

test('Alt+Q ends the program with 0, and the page says it has ended', async (browser) => {
  const page = await openPage(browser, pagePath);
  await mainScreen(page);
  await chord(page, ['Alt'], 'KeyQ');
  assert(await until(() => page.evaluate(() => window.quillmark.exitCode !== null)), 'the program did not end');
  assert(await page.evaluate(() => window.quillmark.exitCode) === 0, 'the exit code is not 0');
  const ended = await page.$eval('#ended', e => getComputedStyle(e).display !== 'none' && e.textContent);
  assert(ended && ended.includes('has ended (exit code 0)'), `the page shows: ${ended}`);
});

test('a bad ?clock= is refused as --clock is, with its line and 2', async (browser) => {
  const page = await openPage(browser, pagePath, 'clock=2026-13-40T09:30');
  assert(await until(() => page.evaluate(() => window.quillmark.exitCode !== null)), 'the program did not end');
  assert(await page.evaluate(() => window.quillmark.exitCode) === 2, 'the exit code is not 2');
  const ended = await page.$eval('#ended', e => e.textContent);
  assert(ended.includes('has ended (exit code 2)') && ended.includes('2026-13-40'), `the page shows: ${ended}`);
});

await runCases(tests, scratch);
