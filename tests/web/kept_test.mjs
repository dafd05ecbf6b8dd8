// The files given to the browser page's C:\FILES, kept in the browser's storage as its reports
// are, in Debian's Chromium: across a reload, within the room the browser has, forgotten by the
// page's controls, and saved as the page is closed. Against the headless program's shots on the
// same clock and files.
//
//   node tests/web/kept_test.mjs PAGE QUILLMARK
//
// PAGE is the built page (build/web/quillmark.html), served here from an address of its own;
// QUILLMARK the native program whose headless runs give the shots to compare with. Exits 77
// (a skip) after saying why when Chromium cannot start, 1 when a test fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, chord, filesSettle, headlessFolder, localFile, openPage, pageTestArguments, pick,
         runCases, runHeadless, serving, showsShot, statusOf, until } from './chromium.mjs';

const { pagePath, quillmark } = pageTestArguments('kept_test.mjs');

const CLOCK = '2026-03-14T09:30';
const LETTER = 'Dear Sir,\r\nthank you for the letter of the 2nd.\r\nYours, A. B.\r\n';
const NOTES = 'Milk, bread, apples.\r\nCall the garage.\r\n';
const SKIP_SPLASH = 'key esc\nwait 200\n';
const COUNT_LETTER = 'key alt+f\nwait 400\ntype LETTER.TXT\nkey enter\nwait 500\n';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-kept-'));
let runs = 0;

// The headless program's shots after the script, on the page's clock, from a folder of its own
// laid out as the page's (chromium.mjs) with the files.
function headlessShots(script, files) {
  return runHeadless(quillmark, headlessFolder(path.join(scratch, String(runs++)), files), script,
                     ['--clock', CLOCK]);
}

// Calls body(origin) while the page is served from an address of its own, whose storage
// starts empty.
const served = body => serving(path.dirname(pagePath), body);

// The page at the origin, after its splash, once it has read what the browser keeps.
async function visit(browser, origin, page = null) {
  if (page) {
    await page.reload();
    await page.waitForFunction(() => window.quillmark.frames > 0, { timeout: 15000 });
  } else {
    page = await openPage(browser, `${origin}/quillmark.html`, `clock=${CLOCK}`);
  }
  assert(await until(() => page.evaluate(() => window.quillmark.files === 'ready'), 20000),
         `the page did not read what the browser keeps: "${await statusOf(page)}"`);
  await page.keyboard.press('Space');
  return page;
}

// What C:\FILES holds, each name with its bytes, the start folder's own REPORT and SCREEN.SWP
// left out.
function startFolder(page) {
  return page.evaluate(() => Object.fromEntries(Module.FS.readdir('/C/FILES')
    .filter(name => !['.', '..', 'REPORT', 'SCREEN.SWP'].includes(name))
    .sort().map(name => [name, new TextDecoder().decode(Module.FS.readFile('/C/FILES/' + name))])));
}
const heldSaid = page => page.$eval('#files-held', e => e.textContent);

async function countLetter(page) {
  await chord(page, ['Alt'], 'KeyF');
  await page.keyboard.type('LETTER.TXT');
  await page.keyboard.press('Enter');
  await new Promise(resolve => setTimeout(resolve, 500));
  await page.keyboard.press('Escape');
  assert(await until(() => page.evaluate(() => window.quillmark.reports === 'saved')),
         'the report was not saved: ' + await statusOf(page));
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('the files given to C:\\FILES are there after a reload: Refresh of their report counts them, F3 lists them', async (browser) => {
  const shot = headlessShots(SKIP_SPLASH + COUNT_LETTER + 'key esc\nwait 300\nkey alt+r\nwait 600\nkey alt+e\nwait 800\n' +
                             'shot refreshed\nkey esc\nwait 300\nkey esc\nwait 300\nkey f3\nwait 600\nshot listing\n' +
                             'key esc\nwait 300\nkey alt+q\n', { 'LETTER.TXT': LETTER, 'NOTES.TXT': NOTES });
  await served(async (origin) => {
    let page = await visit(browser, origin);
    assert(await statusOf(page) === '0 reports and 0 files read from this browser', `the first visit: "${await statusOf(page)}"`);
    await pick(page, localFile(scratch, 'LETTER.TXT', LETTER), 'LETTER.TXT');
    await pick(page, localFile(scratch, 'NOTES.TXT', NOTES), 'NOTES.TXT');
    assert(await statusOf(page) === 'Added to C:\\FILES and kept in this browser: NOTES.TXT', `the page said "${await statusOf(page)}"`);
    await countLetter(page);
    // The browser keeps the files as they were given, whatever becomes of the user's own.
    fs.writeFileSync(path.join(scratch, 'local', 'LETTER.TXT'), 'changed\r\n');
    fs.rmSync(path.join(scratch, 'local', 'NOTES.TXT'));

    page = await visit(browser, origin, page);
    assert(await statusOf(page) === '1 report and 2 files read from this browser', `the next visit: "${await statusOf(page)}"`);
    assert(JSON.stringify(await startFolder(page)) === JSON.stringify({ 'LETTER.TXT': LETTER, 'NOTES.TXT': NOTES }),
           `C:\\FILES holds ${JSON.stringify(await startFolder(page))}`);
    assert(await heldSaid(page) === `C:\\FILES: 2 files, ${LETTER.length + NOTES.length} bytes, kept`,
           `the page says it holds "${await heldSaid(page)}"`);
    await chord(page, ['Alt'], 'KeyR');
    await new Promise(resolve => setTimeout(resolve, 600));
    await chord(page, ['Alt'], 'KeyE');
    await showsShot(page, shot('refreshed'), 'the refreshed report after the reload');
    await page.keyboard.press('Escape');
    await new Promise(resolve => setTimeout(resolve, 300));
    await page.keyboard.press('Escape');
    await page.keyboard.press('F3');
    await showsShot(page, shot('listing'), 'the listing of all files after the reload');
  });
});

// The room the browser says it has, and the room it really has: a file that does not fit
// either is there for this visit only.
test('a file with no room left in the browser is added for this visit only, and the page says so', async (browser) => {
  await served(async (origin) => {
    let page = await visit(browser, origin);
    const small = 'small\r\n'.repeat(100), large = 'large\r\n'.repeat(8000);
    // The storage has room for 30000 bytes more (set before anything is written: the browser
    // takes its quota in at the first write).
    const cdp = await page.createCDPSession();
    const { usage } = await cdp.send('Storage.getUsageAndQuota', { origin });
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + 30000 });
    // The browser says it has room for 20000 bytes more.
    await page.evaluate(() => {
      const estimate = navigator.storage.estimate.bind(navigator.storage);
      navigator.storage.estimate = async () => {
        const { usage } = await estimate();
        return { quota: usage + 20000, usage };
      };
    });
    await pick(page, localFile(scratch, 'SMALL.TXT', small), 'SMALL.TXT');
    await pick(page, localFile(scratch, 'LARGE.TXT', large), 'LARGE.TXT');
    const said = await statusOf(page);
    assert(/^Added to C:\\FILES for this visit only, not kept in this browser: LARGE\.TXT \(at 54\.7 KB it is larger than the 1[0-9]\.[0-9] KB this browser has room for\)$/.test(said),
           `the page said "${said}"`);
    assert(await heldSaid(page) === 'C:\\FILES: 2 files, 55.4 KB, 1 kept (700 bytes)', `the page says it holds "${await heldSaid(page)}"`);
    const listed = await page.$$eval('#files-list li', items => items.map(item => item.textContent));
    assert(JSON.stringify(listed) === '["LARGE.TXT54.7 KB, this visit onlyRemove","SMALL.TXT700 bytes, keptRemove"]',
           `the page lists ${JSON.stringify(listed)}`);

    // A file that cannot be kept in place of one that was takes the kept one away too, or the
    // next visit would bring back what C:\FILES no longer holds.
    fs.writeFileSync(path.join(scratch, 'local', 'SMALL.TXT'), large);
    await pick(page, path.join(scratch, 'local', 'SMALL.TXT'), 'SMALL.TXT');
    assert(/^Added to C:\\FILES for this visit only, not kept in this browser: SMALL\.TXT \(at 54\.7 KB/.test(await statusOf(page)),
           `the page said "${await statusOf(page)}"`);
    assert(await heldSaid(page) === 'C:\\FILES: 2 files, 109.4 KB, 0 kept (0 bytes)', `the page says it holds "${await heldSaid(page)}"`);

    // The browser says nothing of its room: its storage refuses what does not fit.
    await page.evaluate(() => { navigator.storage.estimate = () => Promise.reject(new Error('not said')); });
    await pick(page, localFile(scratch, 'OTHER.TXT', large), 'OTHER.TXT');
    assert(await statusOf(page) === 'Added to C:\\FILES for this visit only, not kept in this browser: OTHER.TXT ' +
                                    '(its storage for this page is full)', `the page said "${await statusOf(page)}"`);

    page = await visit(browser, origin, page);
    assert(await statusOf(page) === '0 reports and 0 files read from this browser', `the next visit: "${await statusOf(page)}"`);
    assert(JSON.stringify(await startFolder(page)) === '{}', `C:\\FILES holds ${JSON.stringify(await startFolder(page))}`);
  });
});

test('a control removes one file, another forgets them all; their reports stay', async (browser) => {
  await served(async (origin) => {
    let page = await visit(browser, origin);
    for (const [name, text] of [['LETTER.TXT', LETTER], ['NOTES.TXT', NOTES], ['DRAFT.TXT', 'draft\r\n']]) {
      await pick(page, localFile(scratch, name, text), name);
    }
    await countLetter(page);
    await page.click('#files-held');
    await page.click('#files-list button[aria-label="Remove NOTES.TXT"]');
    await filesSettle(page, 'Removed', 'the remove control did nothing');
    assert(await statusOf(page) === 'Removed from C:\\FILES and from this browser: NOTES.TXT', `the page said "${await statusOf(page)}"`);
    assert(JSON.stringify(Object.keys(await startFolder(page))) === '["DRAFT.TXT","LETTER.TXT"]',
           `C:\\FILES holds ${Object.keys(await startFolder(page))}`);

    page = await visit(browser, origin, page);
    assert(await statusOf(page) === '1 report and 2 files read from this browser', `the next visit: "${await statusOf(page)}"`);
    assert(JSON.stringify(Object.keys(await startFolder(page))) === '["DRAFT.TXT","LETTER.TXT"]',
           `C:\\FILES holds ${Object.keys(await startFolder(page))} after a reload`);
    await page.click('#files-held');
    await page.click('#forget-files');
    await filesSettle(page, 'Removed', 'the forget control did nothing');
    assert(await statusOf(page) === 'Removed from C:\\FILES and from this browser: DRAFT.TXT, LETTER.TXT', `the page said "${await statusOf(page)}"`);
    assert(await heldSaid(page) === 'C:\\FILES is empty', `the page says it holds "${await heldSaid(page)}"`);
    assert(await page.$eval('#forget-files', e => e.disabled), 'the forget control can still be used with nothing to forget');

    page = await visit(browser, origin, page);
    assert(await statusOf(page) === '1 report and 0 files read from this browser', `the last visit: "${await statusOf(page)}"`);
    assert(JSON.stringify(await startFolder(page)) === '{}', `C:\\FILES holds ${JSON.stringify(await startFolder(page))}`);
  });
});

// The saves at the program's pauses are stopped: only the page's closing saves the report.
test('a report is saved as the page is closed, not only at the program\'s next pause', async (browser) => {
  await served(async (origin) => {
    let page = await visit(browser, origin);
    await pick(page, localFile(scratch, 'LETTER.TXT', LETTER), 'LETTER.TXT');
    await page.evaluate(() => { Module.quillmarkPage.asleep = () => {}; });
    await chord(page, ['Alt'], 'KeyF');
    await page.keyboard.type('LETTER.TXT');
    await page.keyboard.press('Enter');
    assert(await until(() => page.evaluate(() => Module.FS.readdir('/C/FILES/REPORT').includes('LETTER.REP'))),
           'the count wrote no report');
    await new Promise(resolve => setTimeout(resolve, 500));
    assert(await page.evaluate(() => window.quillmark.reports) === 'read', 'the report was saved at a pause');
    await page.goto('about:blank');
    page = await visit(browser, origin);
    assert(await statusOf(page) === '1 report and 1 file read from this browser', `the next visit: "${await statusOf(page)}"`);
  });
});

await runCases(tests, scratch);
