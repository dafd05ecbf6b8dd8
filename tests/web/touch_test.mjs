// The browser page on a touch screen, in Debian's Chromium with touch emulation: a finger as
// the mouse (a tap a left click, a long press the right button), the strip of the program's
// keys, and the system keyboard typing into the program, against the headless program's
// shots on the same clock and folder.
//
//   node tests/web/touch_test.mjs PAGE QUILLMARK
//
// PAGE is the built page (build/web/quillmark.html), QUILLMARK the native program whose
// headless runs give the shots to compare with. With QUILLMARK_LAYOUT_SHOTS set to a folder,
// the phone's and the tablet's layouts are also saved there as PNG files (the README's). Exits
// 77 (a skip) after saying why when Chromium cannot start, 1 when a test fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, compareWithShot, filesSettle, headlessFolder, localFile, openPage,
         pageTestArguments, runCases, runHeadless, showsShot, until } from './chromium.mjs';

const { pagePath, quillmark } = pageTestArguments('touch_test.mjs');

const CLOCK = '2026-03-14T09:30';
const LETTER = 'Dear Sir,\r\nthank you for the letter of the 2nd.\r\nYours, A. B.\r\n';
const HOLD_MS = 500;
const PHONE = { width: 390, height: 844, name: 'phone' };
const TABLET = { width: 1024, height: 768, name: 'tablet' };
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-touch-'));
let runs = 0;
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
// The end of a headless run in the file-name dialog: Esc there shows the file check's error,
// which a key closes.
const LEAVE_DIALOG = 'key esc\nwait 300\nkey space\nwait 300\nkey alt+q\n';

// The headless program's shots after the script, on the page's clock, from a folder of its own
// laid out as the page's (chromium.mjs) with the files.
function headlessShots(script, files = {}) {
  return runHeadless(quillmark, headlessFolder(path.join(scratch, String(runs++)), files), script,
                     ['--clock', CLOCK]);
}

// The page on a touch screen of the viewport's size, a phone's or a tablet's.
function touchPage(browser, viewport, query = `clock=${CLOCK}`) {
  return openPage(browser, pagePath, query, page => page.setViewport({
    width: viewport.width, height: viewport.height, hasTouch: true, isMobile: true,
  }));
}

// Where a finger goes on the page for the picture's pixel (x, y): the whole CSS pixel nearest
// its middle (a touch's place is a whole one), and the picture's pixel there, which is another
// where a picture's pixel is smaller than a CSS pixel, as on a phone.
function aim(page, x, y) {
  return page.$eval('#screen', (e, x, y) => {
    const r = e.getBoundingClientRect();
    const cx = Math.round(r.left + (x + 0.5) * r.width / 640), cy = Math.round(r.top + (y + 0.5) * r.height / 480);
    return { x: cx, y: cy, px: Math.floor((cx - r.left) * 640 / r.width), py: Math.floor((cy - r.top) * 480 / r.height) };
  }, x, y);
}

async function tap(page, x, y) {
  const at = await aim(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger on the picture's pixel (x, y) for ms; then during(), when given, runs while it is
// still down, and it lifts.
async function press(page, x, y, ms, during = null) {
  const at = await aim(page, x, y);
  await page.touchscreen.touchStart(at.x, at.y);
  await sleep(ms);
  if (during) await during();
  await page.touchscreen.touchEnd();
}

// The finger that is down, moved to the picture's pixel (x, y).
async function moveFinger(page, x, y) {
  const to = await aim(page, x, y);
  await page.touchscreen.touchMove(to.x, to.y);
}

// The key of the strip that a screen reader calls name, tapped.
async function tapKey(page, name) {
  const box = await page.$eval(`#keys button[aria-label="${name}"]`, e => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.touchscreen.tap(box.x, box.y);
}

// Records what the page hands the program of the pointer: [x, y, buttons, over] each. (The
// program's export may put its own function in its place at the first call: that one is kept
// behind the recorder.)
async function recordPointer(page) {
  await page.evaluate(() => {
    window.pointerStates = [];
    let hand = Module._WebPointer;
    const recorder = (x, y, buttons, over) => {
      window.pointerStates.push([x, y, buttons, over]);
      return hand(x, y, buttons, over);
    };
    Object.defineProperty(Module, '_WebPointer', { get: () => recorder, set: f => { hand = f; } });
  });
}
const pointerStates = page => page.evaluate(() => window.pointerStates.splice(0));

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('a tap is a left click where the finger lifts, a long press the right button alone until it lifts', async (browser) => {
  const page = await touchPage(browser, PHONE);
  await recordPointer(page);
  const [a, b, c, d, e] = await Promise.all([[100, 100], [120, 110], [200, 200], [210, 220], [230, 240]]
    .map(([x, y]) => aim(page, x, y).then(at => `${at.px},${at.py}`)));
  // A tap that moves before it lifts clicks where it lifts, with no button down before.
  await press(page, 100, 100, 0, () => moveFinger(page, 120, 110));
  const tapped = await pointerStates(page);
  assert(JSON.stringify(tapped) === `[[${a},0,1],[${b},0,1],[${b},1,1],[${b},0,0]]`,
         `a tap handed over ${JSON.stringify(tapped)}`);

  // Held: no button until HOLD_MS, then the right one alone, moved with the finger, and let
  // go where it lifts; the page marks the finger, filled once it holds the button.
  const marks = [];
  const mark = () => page.$eval('#finger', e => e.className + ' ' + getComputedStyle(e).display);
  await press(page, 200, 200, 300, async () => {
    await moveFinger(page, 210, 220);
    await sleep(HOLD_MS);
    marks.push(await mark());
    assert(JSON.stringify(await page.evaluate(() => window.pointerStates)) ===
           `[[${c},0,1],[${d},0,1],[${d},2,1]]`,
           `while held: ${JSON.stringify(await page.evaluate(() => window.pointerStates))}`);
    await moveFinger(page, 230, 240);
  });
  marks.push(await mark());
  const held = await pointerStates(page);
  assert(JSON.stringify(held) === `[[${c},0,1],[${d},0,1],[${d},2,1],[${e},2,1],[${e},0,0]]`,
         `a long press handed over ${JSON.stringify(held)}`);
  assert(JSON.stringify(marks) === '["down held block"," none"]', `the finger's mark: ${JSON.stringify(marks)}`);
});

test('a long press on the splash or the menu bar clicks nothing; a tap does', async (browser) => {
  const page = await touchPage(browser, PHONE);
  const file = await aim(page, 30, 27);
  const shot = headlessShots('mouse 320 200\nbuttons 1\nwait 100\nbuttons 0\nwait 300\nshot main\n' +
                             `mouse ${file.px} ${file.py}\nbuttons 2\nwait 300\nshot popup\nbuttons 0\nwait 300\n` +
                             'mouse 30 27\nbuttons 1\nwait 100\nbuttons 0\nwait 600\nshot dialog\n' + LEAVE_DIALOG);
  await press(page, 320, 200, 2 * HOLD_MS);
  await sleep(300);
  assert((await compareWithShot(page, shot('main'), null)).outside > 0, 'a long press ended the splash');
  await tap(page, 320, 200);
  await showsShot(page, shot('main'), 'the main screen after a tap on the splash');
  // Held on the File button the popup menu opens, and the lift at its corner chooses nothing.
  await press(page, 30, 27, 2 * HOLD_MS, () => showsShot(page, shot('popup'), 'the popup held open', { x: file.px, y: file.py }));
  await sleep(600);
  await showsShot(page, shot('main'), 'the main screen after a long press on the File button');
  await tap(page, 30, 27);
  await showsShot(page, shot('dialog'), 'the file-name dialog after a tap on the File button');
});

// Each key of the strip, by what a screen reader calls it, and the keystroke it gives: the
// desktop's key for it gives the same (page_test.mjs).
const STRIP_KEYS = [
  ['Up', [0, 72]], ['Down', [0, 80]], ['Left', [0, 75]], ['Right', [0, 77]], ['Enter', [13, 0]],
  ['Escape', [27, 0]], ['Tab', [9, 0]], ['Backspace', [8, 0]], ['Space', [32, 0]],
  ['Alt+E', [0, 18]], ['Alt+D', [0, 32]], ['Alt+P', [0, 25]], ['F1', [0, 59]], ['F2', [0, 60]],
  ['F3', [0, 61]], ['Alt+L', [0, 38]], ['Alt+R', [0, 19]], ['Alt+F', [0, 33]], ['Alt+Q', [0, 16]],
];

test('each key of the strip gives the program its keystroke, and leaves the system keyboard up', async (browser) => {
  const page = await touchPage(browser, PHONE);
  await tapKey(page, 'System keyboard');
  assert(await page.evaluate(() => document.activeElement.id) === 'typing', 'the keyboard key did not focus the field');
  for (const [name] of STRIP_KEYS) await tapKey(page, name);
  const taken = await page.evaluate(() => window.quillmark.keystrokes);
  STRIP_KEYS.forEach(([name, keystroke], i) => {
    assert(JSON.stringify(taken[i]) === JSON.stringify(keystroke),
           `${name} gave the keystroke ${JSON.stringify(taken[i])}, not ${JSON.stringify(keystroke)}`);
  });
  assert(taken.length === STRIP_KEYS.length, `the strip gave ${taken.length} keystrokes`);
  assert(await page.evaluate(() => document.activeElement.id) === 'typing', 'a key of the strip took the focus');
});

// The rectangles of the page's parts: the bar, the picture, the strip and each key of it.
function layoutOf(page) {
  return page.evaluate(() => {
    const box = e => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
    return {
      view: { x: 0, y: 0, w: document.documentElement.clientWidth, h: document.documentElement.clientHeight },
      bar: box(document.getElementById('bar')),
      picture: box(document.getElementById('screen')),
      strip: box(document.getElementById('keys')),
      keys: Array.from(document.querySelectorAll('#keys button, #typing'), e => ({ name: e.getAttribute('aria-label'), ...box(e) })),
    };
  });
}
const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const inside = (a, b) => a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w + 0.01 && a.y + a.h <= b.y + b.h + 0.01;

test('the strip of keys is laid out for a screen that stands or lies, never over the picture', async (browser) => {
  const screens = [
    // [the viewport, where the strip goes]
    [PHONE, 'below'], [{ width: 844, height: 390, name: 'phone lying' }, 'beside'],
    [TABLET, 'beside'], [{ width: 768, height: 1024, name: 'tablet standing' }, 'below'],
  ];
  for (const [viewport, where] of screens) {
    const page = await touchPage(browser, viewport);
    const l = await layoutOf(page);
    const what = `${viewport.name} (${viewport.width}x${viewport.height})`;
    assert(l.keys.length === 21, `${what}: the strip has ${l.keys.length} keys and fields`);
    for (const key of l.keys) {
      assert(key.w >= 44 && key.h >= 44, `${what}: ${key.name} is ${key.w}x${key.h}`);
      assert(inside(key, l.view), `${what}: ${key.name} is outside the screen`);
      assert(!overlap(key, l.picture) && !overlap(key, l.bar), `${what}: ${key.name} covers the picture or the bar`);
    }
    assert(inside(l.picture, l.view) && !overlap(l.picture, l.bar), `${what}: the picture is not whole below the bar`);
    assert(where === 'below' ? l.strip.y >= l.picture.y + l.picture.h : l.strip.x >= l.picture.x + l.picture.w,
           `${what}: the strip is not ${where} the picture: ${JSON.stringify(l)}`);
    // The picture takes the room the strip leaves, a whole number of times its size where it
    // fits once (a device pixel is a CSS pixel here), in proportion where it does not.
    const roomW = where === 'below' ? l.view.w : l.strip.x;
    const roomH = (where === 'below' ? l.strip.y : l.view.h) - l.bar.h;
    const fits = Math.min(roomW / 640, roomH / 480);
    assert(Math.abs(l.picture.w - 640 * (fits >= 1 ? Math.floor(fits) : fits)) < 0.01,
           `${what}: the picture is ${l.picture.w} wide in a room of ${roomW}x${roomH}`);
    await page.close();
  }
  // A screen with a fine pointer shows the strip from its first touch on.
  const page = await openPage(browser, pagePath);
  assert(await page.$eval('#keys', e => getComputedStyle(e).display) === 'none', 'a mouse\'s page shows the strip');
  const before = (await layoutOf(page)).picture;
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const touch = new Touch({ identifier: 1, target: canvas, clientX: 100, clientY: 100 });
    canvas.dispatchEvent(new TouchEvent('touchstart', { touches: [touch], changedTouches: [touch], bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [touch], bubbles: true, cancelable: true }));
  });
  const l = await layoutOf(page);
  assert(await page.$eval('#keys', e => getComputedStyle(e).display) === 'grid', 'the first touch did not show the strip');
  assert(!l.keys.some(key => overlap(key, l.picture)) && l.picture.w < before.w,
         `the picture did not make room for the strip: ${JSON.stringify(l.picture)}`);
});

// A system keyboard's text arrives as the field's input: a character typed, a word once it is
// composed, a Backspace in the empty field.
test('the system keyboard types into the program, dropping what has no keystroke', async (browser) => {
  const shot = headlessShots('key esc\nwait 200\nkey alt+f\nwait 400\ntype caf.TXTab\nkey backspace\nwait 300\nshot typed\n' +
                             LEAVE_DIALOG);
  const page = await touchPage(browser, PHONE);
  await tap(page, 320, 200);
  await tapKey(page, 'Alt+F');
  await sleep(400);
  await tapKey(page, 'System keyboard');
  const cdp = await page.createCDPSession();
  await cdp.send('Input.insertText', { text: 'caf\u00e9.\u65e5TXT' });
  // A word being composed is the keyboard's until it is done.
  await cdp.send('Input.imeSetComposition', { text: 'a', selectionStart: 1, selectionEnd: 1 });
  const composing = await page.$eval('#typing', e => e.value);
  await cdp.send('Input.imeSetComposition', { text: 'ab', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.insertText', { text: 'ab' });
  await page.$eval('#typing', e => e.dispatchEvent(new InputEvent('beforeinput', {
    inputType: 'deleteContentBackward', bubbles: true, cancelable: true })));
  await showsShot(page, shot('typed'), 'the name typed with the system keyboard');
  assert(composing === 'a', `the field held "${composing}" while a word was composed`);
  assert(await page.$eval('#typing', e => e.value) === '', 'the field keeps what it passed on');
  // A keyboard of the device's own types into the field as well, each character once.
  await page.keyboard.type('Z');
  const typed = await page.evaluate(() => window.quillmark.keystrokes.slice(-2));
  assert(JSON.stringify(typed) === '[[0,33],[8,0]]', `the keystrokes handed over at the end: ${JSON.stringify(typed)}`);
  await showsShot(page, headlessShots('key esc\nwait 200\nkey alt+f\nwait 400\ntype caf.TXTaZ\nwait 300\nshot typed\n' +
                                      LEAVE_DIALOG)('typed'),
                  'the name with a character of the device\'s keyboard');
});

// By touch alone, at a phone's and a tablet's size: the whole round of a count.
for (const viewport of [PHONE, TABLET]) {
  test(`by touch alone on a ${viewport.name}: pick, name, count, the report, the viewer, the popup's "All files"`, async (browser) => {
    const page = await touchPage(browser, viewport);
    const [corner, item] = [await aim(page, 300, 300), await aim(page, 330, 350)];
    const shot = headlessShots(
      'mouse 320 200\nbuttons 1\nwait 100\nbuttons 0\nwait 300\n' +
      'mouse 30 27\nbuttons 1\nwait 100\nbuttons 0\nwait 600\ntype LETTER.TXT\nwait 200\nshot named\n' +
      'key enter\nwait 500\nshot report\nkey esc\nwait 300\nkey alt+r\nwait 600\nshot viewer\n' +
      `key esc\nwait 300\nmouse ${corner.px} ${corner.py}\nbuttons 2\nwait 300\nshot popup\n` +
      `mouse ${item.px} ${item.py}\nwait 300\nshot chosen\nbuttons 0\nwait 800\nshot listing\n` +
      'key esc\nwait 300\nkey alt+q\n',
      { 'LETTER.TXT': LETTER });
    await tap(page, 320, 200);
    // The file dialog of the device, which the add control opens.
    const add = await page.$eval('#add-files', e => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.touchscreen.tap(add.x, add.y)]);
    await chooser.accept([localFile(scratch, 'LETTER.TXT', LETTER)]);
    await filesSettle(page, 'LETTER.TXT', 'the file dialog added nothing');

    await tap(page, 30, 27);
    await sleep(600);
    await tapKey(page, 'System keyboard');
    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', { text: 'LETTER.TXT' });
    await showsShot(page, shot('named'), 'the name typed');
    await tapKey(page, 'Enter');
    await showsShot(page, shot('report'), 'the report of the count');
    if (process.env.QUILLMARK_LAYOUT_SHOTS) {
      fs.mkdirSync(process.env.QUILLMARK_LAYOUT_SHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.QUILLMARK_LAYOUT_SHOTS, `page-${viewport.name}.png`) });
    }
    await tapKey(page, 'Escape');
    await tapKey(page, 'Alt+R');
    await showsShot(page, shot('viewer'), 'the report viewer');
    await tapKey(page, 'Escape');
    await sleep(300);
    await press(page, 300, 300, 2 * HOLD_MS, async () => {
      await showsShot(page, shot('popup'), 'the popup menu held open', { x: corner.px, y: corner.py });
      await moveFinger(page, 330, 350);
      await showsShot(page, shot('chosen'), '"All files" lit in the popup menu', { x: item.px, y: item.py });
    });
    await showsShot(page, shot('listing'), 'the listing of all files');
  });
}

await runCases(tests, scratch);
