// The page in a real browser: Debian's chromium, driven by playwright-core (which downloads no
// browser). Real key presses give canvas pixels equal to the golden screens; the backlight
// dims; a held key repeats; a record typed in Cyrillic is still there after a reload. The
// screenshots of the page go to the build folder (PHONE_WEB_BUILD/screenshots).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { difference, readPng } from './png.mjs';

const build = process.env.PHONE_WEB_BUILD;
const golden = process.env.PHONE_GOLDEN;
assert.ok(build && golden, 'PHONE_WEB_BUILD and PHONE_GOLDEN name the web build and tests/golden');
const shots = join(build, 'screenshots');
mkdirSync(shots, { recursive: true });

// As the machine's notes give them: without the network flags chromium keeps calling out.
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

let server, browser, profile, base;
before(async () => {
  server = await serve(join(build, 'site'), 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  profile = mkdtempSync(join(tmpdir(), 'phone-web-profile-'));
});
after(async () => {
  await browser?.close();
  server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A fresh browser profile for each test: the page's storage starts empty.
async function openPage(query) {
  const dir = mkdtempSync(join(profile, 'p-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args: FLAGS,
    viewport: { width: 1100, height: 960 },
  });
  const page = context.pages()[0] ?? await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(base + query);
  await page.waitForFunction(() => window.phonePage?.ready, null, { timeout: 10000 });
  return { page, context, errors };
}

// The canvas's pixels, one sample a phone pixel, as RGB.
async function canvasPicture(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const zoom = canvas.width / 176;
    const all = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = [];
    for (let y = 0; y < 220; ++y)
      for (let x = 0; x < 176; ++x) {
        const at = ((y * zoom + (zoom >> 1)) * canvas.width + x * zoom + (zoom >> 1)) * 4;
        rgb.push(all[at], all[at + 1], all[at + 2]);
      }
    return { width: 176, height: 220, data: rgb };
  });
  return { width, height, rgb: Uint8Array.from(data) };
}

// Script words to the keys a person presses in the page.
const DOM_KEY = { UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight',
  MENU: 'F1', SOFT2: 'F2', SELECT: 'Enter', LIGHT: 'l', END: 'End' };
async function press(page, words) {
  for (const word of words.split(/\s+/).filter(Boolean)) await page.keyboard.press(DOM_KEY[word]);
}

async function expectGolden(page, name, { rgb565 = false, dim = false } = {}) {
  const expected = readPng(join(golden, `${name}.png`));
  if (dim) expected.rgb = expected.rgb.map((v) => v >> 2);  // a quarter as bright
  const problem = difference(await canvasPicture(page), expected, { rgb565 });
  assert.equal(problem, null, `${name}${dim ? ' dimmed' : ''}: ${problem}`);
}

test('the calculator: key presses give the golden screens; the backlight dims', async () => {
  const { page, context, errors } = await openPage('?time=virtual&clock=12:00:00');
  try {
    await expectGolden(page, 'kav_main_start');
    await page.screenshot({ path: join(shots, 'kav.png') });
    await press(page, 'MENU UP SELECT');
    await expectGolden(page, 'kav_exit_no');
    await press(page, 'LEFT');
    await expectGolden(page, 'kav_exit_yes');
    await press(page, 'RIGHT SELECT');  // "no": back to the main screen
    await expectGolden(page, 'kav_main_start');
    await press(page, 'LIGHT');
    assert.equal(await page.evaluate(() => window.phonePage.backlight), false);
    await expectGolden(page, 'kav_main_start', { dim: true });
    await page.screenshot({ path: join(shots, 'kav_dimmed.png') });
    await press(page, 'LIGHT');
    await expectGolden(page, 'kav_main_start');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the on-screen keypad presses the same keys as the keyboard', async () => {
  const { page, context } = await openPage('?time=virtual&clock=12:00:00');
  try {
    for (const word of ['DOWN', 'MENU', 'DOWN']) await page.click(`#keypad [data-word=${word}]`);
    await expectGolden(page, 'kav_menu');
  } finally {
    await context.close();
  }
});

test('a held key repeats as the phone\'s does, and stops when let go', async () => {
  const { page, context } = await openPage('?time=virtual');
  const presses = [];
  page.on('console', (message) => {
    if (/KeyPress = 0x/.test(message.text())) presses.push(message.text());
  });
  try {
    await page.keyboard.down('ArrowDown');
    await page.waitForTimeout(1300);  // the press, then repeats after 500 ms and every 150 ms
    await page.keyboard.up('ArrowDown');
    const held = presses.length;
    assert.ok(held >= 4 && held <= 8, `${held} presses while held for 1.3 s`);
    await page.waitForTimeout(500);
    assert.equal(presses.length, held, 'no repeat after the key went up');
  } finally {
    await context.close();
  }
});

test('a record typed in Cyrillic is saved in the browser and still there after a reload', async () => {
  const { page, context, errors } = await openPage('?app=pemblo&lang=ru&time=virtual');
  try {
    await press(page, 'MENU SELECT');  // edit the line under the cursor
    await page.waitForSelector('#entry.open input:focus');
    await page.screenshot({ path: join(shots, 'pemblo_editor.png') });
    await page.fill('#text', '');
    await page.keyboard.insertText('Пётр №1');  // as any keyboard layout or a paste gives it
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.phonePage.pending === 0 && window.phonePage.saves > 0);
    assert.match(await page.textContent('#status'), /Saved/);
    const before = await canvasPicture(page);

    await page.reload();
    await page.waitForFunction(() => window.phonePage?.ready);
    assert.equal(difference(await canvasPicture(page), before), null, 'the list after the reload');
    await press(page, 'MENU SELECT');
    await page.waitForSelector('#entry.open');
    assert.equal(await page.inputValue('#text'), 'Пётр №1');
    await page.screenshot({ path: join(shots, 'pemblo.png') });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// What a visitor waits for: the bytes over the wire (gzipped by the server), the time to the
// first screen and the time a key press takes to be handled and painted. The sizes are held to
// their targets; the times are written down (build folder: measurements.txt), since a busy
// machine would make a limit on them fail at random.
test('transfer sizes, first screen and key handling time', async (t) => {
  const lines = [];
  for (const [query, limit] of [['', 500e3], ['?app=pemblo', 700e3]]) {
    const { page, context } = await openPage(`${query}${query ? '&' : '?'}time=virtual`);
    try {
      for (let i = 0; i < 40; ++i) await press(page, i % 2 ? 'UP' : 'DOWN');
      const m = await page.evaluate(() => {
        const entries = [...performance.getEntriesByType('navigation'),
                         ...performance.getEntriesByType('resource')];
        const times = [...window.phonePage.keyTimes].sort((a, b) => a - b);
        return { bytes: entries.reduce((sum, e) => sum + e.encodedBodySize, 0),
                 files: entries.length, firstScreen: window.phonePage.firstScreen,
                 keyMedian: times[times.length >> 1], keyMax: times[times.length - 1] };
      });
      const program = query ? 'pemblo' : 'kav';
      lines.push(`${program}: ${(m.bytes / 1024).toFixed(1)} KiB gzipped in ${m.files} files; ` +
        `first screen ${m.firstScreen.toFixed(0)} ms after navigation; key handled and painted ` +
        `in ${m.keyMedian.toFixed(2)} ms (median of 40), ${m.keyMax.toFixed(2)} ms at most`);
      assert.ok(m.bytes < limit, `${program}: ${m.bytes} bytes over the wire, limit ${limit}`);
    } finally {
      await context.close();
    }
  }
  for (const line of lines) t.diagnostic(line);
  writeFileSync(join(build, 'measurements.txt'), lines.join('\n') + '\n');
});
