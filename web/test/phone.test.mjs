// The page on a phone, in Debian's chromium: the standard page audit (Lighthouse, its default
// mobile settings: a mid-range phone, a 4x slower CPU, a slow connection) of both programs held
// to its limits, and the page on a 360-pixel-wide phone: no sideways scroll, turned on its side,
// and a finger on the keypad. The audit's figures go to the build folder (audit.txt), the phone's
// screenshots to PHONE_WEB_BUILD/screenshots. On a slow connection the list editor starts before
// the editor's font (the largest download) is in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import lighthouse from 'lighthouse';

import { FLAGS, build, canvasPicture, chromiumPath, keyPresses, openPage, press, servedSite, shots } from './browser.mjs';
import { difference } from './png.mjs';

const web = servedSite();
const PROGRAMS = [['kav', '?time=virtual&clock=12:00:00'], ['pemblo', '?app=pemblo&time=virtual']];

// Debian's chromium with a debugging port for Lighthouse, on a fresh profile; resolves to
// { port, close() }.
async function debuggableChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'phone-audit-'));
  const browser = spawn(chromiumPath, [...FLAGS, '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => browser.once('exit', resolve));
  const close = async () => {
    browser.kill();
    await exited;
    rmSync(profile, { recursive: true, force: true });
  };
  let said = '';
  const port = await new Promise((resolve, reject) => {
    browser.stderr.on('data', (data) => {
      said += data;
      const listening = /DevTools listening on ws:\/\/[^/]+:(\d+)\//.exec(said);
      if (listening) resolve(Number(listening[1]));
    });
    exited.then(() => reject(new Error(`chromium ended before it listened: ${said.slice(-500)}`)));
  }).catch(async (error) => {
    await close();
    throw error;
  });
  return { port, close };
}

// What the audit is held to, for each program.
const LIMITS = [
  ['performance', (lhr) => lhr.categories.performance.score, (v) => v >= 0.9, 'at least 0.9'],
  ['accessibility', (lhr) => lhr.categories.accessibility.score, (v) => v === 1, '1'],
  ['best practices', (lhr) => lhr.categories['best-practices'].score, (v) => v === 1, '1'],
  ['layout shift', (lhr) => lhr.audits['cumulative-layout-shift'].numericValue, (v) => v < 0.1, 'under 0.1'],
  ['blocking time (ms)', (lhr) => lhr.audits['total-blocking-time'].numericValue, (v) => v < 200, 'under 200'],
];

// The audits of the categories held to a limit that fell short, as "id (score)".
const shortOf = (lhr) => ['performance', 'accessibility', 'best-practices']
  .flatMap((category) => lhr.categories[category].auditRefs)
  .map(({ id }) => lhr.audits[id])
  .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative' &&
    audit.scoreDisplayMode !== 'manual' && audit.scoreDisplayMode !== 'notApplicable')
  .map((audit) => `${audit.id} (${audit.score}${audit.displayValue ? `, ${audit.displayValue}` : ''})`);

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

test('the page audit on a phone: performance, layout shift, blocking time, accessibility, best practices', async (t) => {
  const chromium = await debuggableChromium();
  const audit = async (url) => {
    const { lhr } = await lighthouse(url, {
      port: chromium.port, logLevel: 'error', output: 'json',
      onlyCategories: ['performance', 'accessibility', 'best-practices'], disableFullPageScreenshot: true,
      // Diagnostics that count for no score and take time (the back-forward cache's leaves the page).
      skipAudits: ['bf-cache', 'screenshot-thumbnails', 'final-screenshot', 'script-treemap-data'],
    });
    assert.equal(lhr.runtimeError, undefined, `${url}: ${lhr.runtimeError?.message}`);
    return lhr;
  };
  const lines = [];
  try {
    for (const [program, query] of PROGRAMS) {
      const started = performance.now();
      // The timings vary from run to run on a busy machine (Lighthouse's own advice is the median
      // of several runs): a program that misses a limit is audited twice more, and the median
      // of the three is held to the limits.
      const runs = [await audit(web.base + query)];
      const misses = (values) => LIMITS.flatMap(([name, , within, limit], i) =>
        (within(values[i]) ? [] : [`${name} ${+values[i].toFixed(3)} (limit: ${limit})`]));
      const first = misses(LIMITS.map(([, value]) => value(runs[0])));
      if (first.length) runs.push(await audit(web.base + query), await audit(web.base + query));
      const figures = LIMITS.map(([, value]) => median(runs.map(value)));
      lines.push(`${program}: ${LIMITS.map(([name], i) => `${name} ${+figures[i].toFixed(3)}`).join(', ')}; ` +
        `first paint ${median(runs.map((lhr) => lhr.audits['first-contentful-paint'].numericValue)).toFixed(0)} ms; ` +
        `${runs.length} run${runs.length > 1 ? `s (the first: ${first.join('; ')})` : ''} ` +
        `in ${((performance.now() - started) / 1000).toFixed(1)} s`);
      t.diagnostic(lines.at(-1));
      const missed = misses(figures);
      if (missed.length) {
        const report = join(build, `audit-${program}.json`);
        writeFileSync(report, JSON.stringify(runs.at(-1)));
        assert.fail(`${program}: ${missed.join('; ')}; short of full marks in the last run: ` +
          `${shortOf(runs.at(-1)).join(', ')} (its whole report: ${report})`);
      }
    }
  } finally {
    writeFileSync(join(build, 'audit.txt'), lines.join('\n') + '\n');
    await chromium.close();
  }
});

// A phone 360 CSS pixels wide at three device pixels each, held upright.
const PHONE = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// How wide the page is against the viewport, and the screen's zoom and box.
const layout = (page) => page.evaluate(() => ({
  scrollWidth: document.documentElement.scrollWidth, innerWidth, header: document.querySelector('header').offsetWidth,
  zoom: document.getElementById('screen').width / 176, box: document.getElementById('screen').offsetWidth,
}));

test('on a 360-pixel phone the page fits the width, upright and turned, in both programs', () =>
  web.inBrowser(async (context) => {
    for (const [program, query] of PROGRAMS) {
      const { page, errors } = await openPage(context, web.base + query, { fresh: true });
      // A phone's browser widens its layout to a page wider than the phone and shows it smaller:
      // the page's width is held to the phone's.
      const upright = await layout(page);
      const width = PHONE.viewport.width;
      assert.ok(upright.scrollWidth <= width && upright.innerWidth === width,
                `${program}: ${upright.scrollWidth} px wide, laid out in ${upright.innerWidth}, on a phone ${width} px wide`);
      assert.equal(upright.header, width, `${program}: the header's background spans the width`);
      // The largest whole zoom that fits: 176 phone pixels at 5 device pixels are 293 CSS pixels.
      assert.equal(upright.zoom, 5, `${program}: zoom`);
      await page.screenshot({ path: join(shots, `phone-${program}.png`) });

      await page.setViewportSize({ width: 740, height: 360 });  // turned on its side
      await page.waitForFunction(() => document.getElementById('screen').width !== 5 * 176);
      const turned = await layout(page);
      assert.ok(turned.scrollWidth <= 740 && turned.innerWidth === 740, `${program} turned: ${turned.scrollWidth} px wide, laid out in ${turned.innerWidth}`);
      assert.equal(turned.zoom, 2, `${program} turned: the zoom that fits the height`);
      assert.equal(turned.box, Math.round(176 * 2 / 3 + 12), `${program} turned: the screen's box follows its zoom`);
      await page.setViewportSize(PHONE.viewport);
      await page.waitForFunction(() => document.getElementById('screen').width === 5 * 176);
      assert.deepEqual(errors, []);
      await page.close();
    }
  }, PHONE));

test('a finger on the keypad: a held joystick key repeats as the keyboard\'s does, with no menu; taps do not zoom', () =>
  web.inBrowser(async (context) => {
    const { page, errors } = await openPage(context, web.base + PROGRAMS[0][1]);
    const touch = await context.newCDPSession(page);
    const key = await page.locator('#keypad [data-word=DOWN]').boundingBox();
    const at = { x: key.x + key.width / 2, y: key.y + key.height / 2 };
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    await page.waitForTimeout(1300);  // the press, then repeats after 500 ms and every 150 ms
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const held = await keyPresses(page);
    assert.ok(held >= 4 && held <= 8, `${held} presses while held for 1.3 s`);
    await page.waitForTimeout(500);
    assert.equal(await keyPresses(page), held, 'no repeat after the finger went up');
    // Headless chromium asks for no menu on a held touch: the test asks as a long press does.
    assert.ok(await page.evaluate(() => {
      const ask = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.querySelector('#keypad [data-word=DOWN]').dispatchEvent(ask);
      return ask.defaultPrevented;
    }), 'a long press on a key opens no menu');

    const styles = await page.evaluate(() => {
      const of = (selector) => getComputedStyle(document.querySelector(selector));
      return { page: of('html').touchAction, key: of('#keypad button').touchAction, select: of('#keypad').userSelect };
    });
    assert.deepEqual(styles, { page: 'manipulation', key: 'none', select: 'none' });
    assert.deepEqual(errors, []);
  }, PHONE));

test('the list editor starts before the editor\'s font is in and keys wait for it; without the font the editor shows boxes and says so', () =>
  // No service worker: the one a page registers once started would serve the font from its cache.
  web.inBrowser(async (context) => {
    const openEditor = (page) => press(page, 'MENU DOWN DOWN SELECT');  // "Add"
    const typed = async (page) => {
      await page.waitForSelector('#entry.open');
      await page.fill('#text', 'Пётр');
      return canvasPicture(page);
    };
    const refused = await context.newPage();
    await refused.route('**/unifont.hex', (route) => route.abort());
    await openPage(context, web.base + PROGRAMS[1][1], { page: refused });
    await refused.waitForFunction(() => /^The editor's font did not load/.test(document.getElementById('status').textContent));
    await openEditor(refused);
    const boxes = await typed(refused);

    const late = await context.newPage();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await late.route('**/unifont.hex', async (route) => (await held, route.continue()));
    const { errors } = await openPage(context, web.base + PROGRAMS[1][1], { page: late, ready: false });
    await late.waitForFunction(() => window.phonePage.started);  // without the font
    await openEditor(late);
    await late.waitForTimeout(300);
    assert.equal(await late.isVisible('#entry'), false, 'the keys wait for the font');
    assert.equal(await late.evaluate(() => window.phonePage.ready), false, 'not ready for keys without the font');
    release();
    assert.notEqual(difference(await typed(late), boxes), null, 'the editor draws the letters, not boxes');
    assert.deepEqual(errors, []);
  }, { ...PHONE, serviceWorkers: 'block' }));
