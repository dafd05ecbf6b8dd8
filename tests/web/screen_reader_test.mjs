// The page through a screen reader's eyes: Chromium's accessibility tree must hold the
// screen's words in a polite live region, row for row as the headless program's `text` of the
// same screen has them, and change only where the screen's words change.
//
//   node tests/web/screen_reader_test.mjs PAGE QUILLMARK
//
// PAGE is the built page (build/web/quillmark.html), QUILLMARK the native program whose
// headless texts the page is compared with. Exits 77 (a skip) after saying why when Chromium
// cannot start, 1 when a test fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assert, chord, headlessFolder as headlessFolderAt, openPage, pageTestArguments,
         runCases, runHeadless as runHeadlessProgram, until } from './chromium.mjs';

const { pagePath, quillmark } = pageTestArguments('screen_reader_test.mjs');

const CLOCK = '2026-03-14T09:30';
const LETTER = 'Dear Sir,\r\nthank you for the letter of the 2nd.\r\nYours, A. B.\r\n';
const SKIP_SPLASH = 'key esc\nwait 200\n';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-reader-'));

// The rows of the headless program's texts of the script's screens, by name.
function headlessRows(name, files, script) {
  const folder = headlessFolderAt(path.join(scratch, name), files);
  runHeadlessProgram(quillmark, folder, SKIP_SPLASH + script + 'key alt+q\n', ['--clock', CLOCK]);
  return text => fs.readFileSync(path.join(folder.shots, text + '.txt'), 'latin1').split('\n').slice(0, -1);
}

// The screen's region as the accessibility tree has it: its role, name and liveness, and the
// text of each row.
async function region(page) {
  const node = await page.accessibility.snapshot({ root: await page.$('#screen-text') });
  if (!node) return { rows: [] };
  return { role: node.role, name: node.name, live: node.live,
           rows: (node.children || []).map(child => child.name) };
}

// Waits until the region reads the rows; fails with what it read last.
async function reads(page, rows, what) {
  let last = null;
  const read = await until(async () => {
    last = await region(page);
    return JSON.stringify(last.rows) === JSON.stringify(rows);
  }, 5000);
  assert(read, `${what}: the region reads\n  ${JSON.stringify(last.rows)}\nnot\n  ${JSON.stringify(rows)}`);
}

// The page with the files in its start folder, past the splash.
async function pageWith(browser, files) {
  const page = await openPage(browser, pagePath, `clock=${CLOCK}`);
  await page.evaluate(files => {
    for (const [name, text] of Object.entries(files)) Module.FS.writeFile('/C/FILES/' + name, text);
  }, files);
  await page.keyboard.press('Space');
  return page;
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('after a count the region holds the report dialog\'s rows with the figures', async (browser) => {
  const files = { 'LETTER.TXT': LETTER };
  const texts = headlessRows('count', files, 'text main\nkey alt+f\nwait 400\ntype LETTER.TXT\n' +
                             'key enter\nwait 500\ntext report\nkey esc\nwait 300\n');
  const page = await pageWith(browser, files);
  await reads(page, texts('main'), 'the main screen');
  const seen = await region(page);
  assert(seen.role === 'region' && seen.name === 'The screen\'s text' && seen.live === 'polite',
         `the region is ${JSON.stringify(seen)}`);
  // What the region shows already and the dialog leaves in view stays as it is: only the
  // dialog's rows are new to a screen reader.
  await page.evaluate(() => {
    for (const row of document.getElementById('screen-text').children) row.dataset.before = row.textContent;
  });
  await chord(page, ['Alt'], 'KeyF');
  await page.keyboard.type('LETTER.TXT');
  await page.keyboard.press('Enter');
  const report = texts('report');
  for (const row of ['Report', 'FileName : LETTER.TXT', 'FileSize : 63 bytes', 'Character : 23']) {
    assert(report.includes(row), `the headless report dialog has no row "${row}": ${report}`);
  }
  await reads(page, report, 'the report dialog');
  const kept = await page.evaluate(() => Array.from(document.getElementById('screen-text').children,
                                                    row => row.dataset.before || null));
  const main = texts('main');
  assert(JSON.stringify(kept.filter(row => row !== null)) === JSON.stringify(main),
         `the rows kept from the main screen are ${JSON.stringify(kept)}`);
  await page.keyboard.press('Escape');
  await reads(page, main, 'the main screen after the dialog');
});

test('after a bad name the region holds the error\'s text', async (browser) => {
  const texts = headlessRows('error', {}, 'key alt+f\nwait 400\ntype NOPE.TXT\nkey enter\nwait 300\n' +
                             'text error\nkey space\nwait 300\n');
  const error = texts('error');
  assert(error.some(row => row.endsWith('Error Opening File !')), `the headless error screen: ${error}`);
  const page = await pageWith(browser, {});
  await chord(page, ['Alt'], 'KeyF');
  await page.keyboard.type('NOPE.TXT');
  await page.keyboard.press('Enter');
  await reads(page, error, 'the error panel');
});

// The cursor blinks every 550 ms: three blinks leave the region as it was.
test('while typing the region holds the field\'s text, and the blinking cursor changes nothing', async (browser) => {
  const texts = headlessRows('typing', {}, 'key alt+f\nwait 400\ntype LETT\nwait 100\ntext typing\n' +
                             'type ER\nwait 100\ntext more\nkey esc\nwait 300\nkey space\nwait 300\n');
  const page = await pageWith(browser, {});
  await chord(page, ['Alt'], 'KeyF');
  await page.keyboard.type('LETT');
  await reads(page, texts('typing'), 'the field as typed');
  await page.evaluate(() => {
    window.regionChanges = 0;
    new MutationObserver(changes => { window.regionChanges += changes.length; })
      .observe(document.getElementById('screen-text'), { childList: true, subtree: true, characterData: true });
  });
  const framesBefore = await page.evaluate(() => window.quillmark.frames);
  await new Promise(resolve => setTimeout(resolve, 1700));
  const frames = await page.evaluate(() => window.quillmark.frames) - framesBefore;
  assert(frames >= 4, `the cursor blinked in only ${frames} frames`);
  assert(await page.evaluate(() => window.regionChanges) === 0,
         `the blinking cursor changed the region ${await page.evaluate(() => window.regionChanges)} times`);
  await page.keyboard.type('ER');
  await reads(page, texts('more'), 'the field typed on');
});

// Seeded changes of the words, handed to the page as the program hands them: the region always
// ends as the words are, and keeps as many of its rows as stay in order.
test('the region follows any change of the words, keeping the rows that stay', async (browser) => {
  const page = await openPage(browser, pagePath);
  const failures = await page.evaluate(() => {
    let seed = 7;
    const below = n => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
    const region = document.getElementById('screen-text');
    // The longest run of a that stays in order in b.
    const common = (a, b) => {
      const t = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
      for (let i = a.length - 1; i >= 0; i--)
        for (let j = b.length - 1; j >= 0; j--)
          t[i][j] = a[i] === b[j] ? t[i + 1][j + 1] + 1 : Math.max(t[i + 1][j], t[i][j + 1]);
      return t[0][0];
    };
    const failures = [];
    let rows = Array.from(region.children, element => element.textContent);
    for (let step = 0; step < 300; step++) {
      const next = rows.filter(() => below(4) !== 0);
      for (let k = below(5); k > 0; k--) next.splice(below(next.length + 1), 0, 'row ' + below(12));
      const before = Array.from(region.children);
      for (const element of before) element.dataset.old = 'yes';
      Module.quillmarkPage.screenText(next.map(row => row + '\n').join(''));
      const now = Array.from(region.children, element => element.textContent);
      const kept = Array.from(region.children).filter(element => element.dataset.old).length;
      const most = common(rows, next);
      if (JSON.stringify(now) !== JSON.stringify(next) || kept !== most) {
        failures.push(`${JSON.stringify(rows)} -> ${JSON.stringify(next)}: ${JSON.stringify(now)}, ${kept} kept of ${most}`);
      }
      rows = next;
    }
    return failures;
  });
  assert(failures.length === 0, failures.slice(0, 3).join('\n'));
});

await runCases(tests, scratch);
