// The page in a real browser: Debian's chromium, driven by playwright-core. Real key presses
// give canvas pixels equal to the golden screens; the backlight dims; a held key repeats; a
// record typed in Cyrillic is still there after a reload; what a visitor downloads stays within
// its size. The screenshots of the page go to the build folder (PHONE_WEB_BUILD/screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { build, canvasPicture, expectGolden, keyPresses, openPage, press, servedSite, shots } from './browser.mjs';
import { difference } from './png.mjs';

const web = servedSite();

// Runs body({ page, errors, context }) on base + query in a browser of its own.
async function inBrowser(query, body) {
  const context = await web.launch();
  try {
    return await body({ ...await openPage(context, web.base + query), context });
  } finally {
    await context.close();
  }
}

test('the calculator: key presses give the golden screens; the backlight dims', () =>
  inBrowser('?time=virtual&clock=12:00:00', async ({ page, errors }) => {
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
  }));

test('the on-screen keypad presses the same keys as the keyboard', () =>
  inBrowser('?time=virtual&clock=12:00:00', async ({ page }) => {
    for (const word of ['DOWN', 'MENU', 'DOWN']) await page.click(`#keypad [data-word=${word}]`);
    await expectGolden(page, 'kav_menu');
    // Its buttons say what they are, as the window's keypad does (the key table's labels), and
    // their tooltips say it whole.
    assert.deepEqual(await page.$$eval('#keypad button', (all) => all.map((b) => [b.textContent, b.title])), [
      ['Menu', 'the left soft key'], ['Light', 'the backlight key'], ['Soft2', 'the right soft key'],
      ['▲', 'the joystick'], ['◀', 'the joystick'], ['OK', "the joystick's select"],
      ['▶', 'the joystick'], ['▼', 'the joystick'], ['End', 'the red end key']]);
  }));

test('a held key repeats as the phone\'s does, and stops when let go', () =>
  inBrowser('?time=virtual', async ({ page }) => {
    await page.keyboard.down('ArrowDown');
    await page.waitForTimeout(1300);  // the press, then repeats after 500 ms and every 150 ms
    await page.keyboard.up('ArrowDown');
    const held = await keyPresses(page);
    assert.ok(held >= 4 && held <= 8, `${held} presses while held for 1.3 s`);
    await page.waitForTimeout(500);
    assert.equal(await keyPresses(page), held, 'no repeat after the key went up');
  }));

test('a record typed in Cyrillic is saved in the browser and still there after a reload', () =>
  inBrowser('?app=pemblo&lang=ru&time=virtual', async ({ page, errors }) => {
    await press(page, 'MENU SELECT');  // edit the line under the cursor
    await page.waitForSelector('#entry.open input:focus');
    await page.screenshot({ path: join(shots, 'pemblo_editor.png') });
    await page.fill('#text', '');
    await page.keyboard.insertText('Пётр №1');  // as any keyboard layout or a paste gives it
    const saves = await page.evaluate(() => window.phonePage.saves);  // the default list's
    await page.keyboard.press('Enter');
    await page.waitForFunction((saves) => window.phonePage.pending === 0 && window.phonePage.saves > saves, saves);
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
  }));

// What a visitor waits for: the bytes over the wire (gzipped by the server), the time to the
// first screen and the time a key press takes to be handled and painted. The sizes are held to
// their targets; the times are written down (build folder: measurements.txt), since a busy
// machine would make a limit on them fail at random.
test('transfer sizes, first screen and key handling time', async (t) => {
  const lines = [];
  for (const [query, limit] of [['', 500e3], ['?app=pemblo', 700e3]]) {
    await inBrowser(`${query}${query ? '&' : '?'}time=virtual`, async ({ page }) => {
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
    });
  }
  for (const line of lines) t.diagnostic(line);
  writeFileSync(join(build, 'measurements.txt'), lines.join('\n') + '\n');
});
