// Debian's Chromium through puppeteer-core, as the page's tests and benchmarks use it.
import fs from 'node:fs';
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
// prepare(page), when given, runs before the page loads.
export async function openPage(browser, pagePath, query = '', prepare = null) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.bringToFront();
  // Room for the picture at twice its size below the page's bar.
  await page.setViewport({ width: 1300, height: 1000 });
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
