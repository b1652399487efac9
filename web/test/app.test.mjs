// The page as an app, in Debian's chromium: one list across the tabs of a browser, the list
// file downloaded and opened, stored data the page cannot use, bad query parameters, a start
// again after the program ended, the page offline, and a clean load without console errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';

import { canvasPicture, expectGolden, openPage, press, servedSite, site } from './browser.mjs';
import { difference, readPng } from './png.mjs';
import { englishList, joinRecords } from './lists.mjs';
import { serve } from '../serve.mjs';

const web = servedSite();
const PEMBLO = '?app=pemblo&time=virtual';
const DEFAULT_LIST = '+80501234567 info';

const { inBrowser } = web;

// The bytes "Download BlackList.txt" saves, as a latin1 string.
async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download BlackList.txt' }).click()]);
  assert.equal(download.suggestedFilename(), 'BlackList.txt');
  return readFileSync(await download.path(), 'latin1');
}

// Opens the list editor's menu item (its place from the top) on the selected record and, for
// the editor's items, types `text` without confirming.
const ITEMS = { edit: 0, delete: 1, add: 2 };
async function menuItem(page, item, text) {
  await page.bringToFront();
  await page.focus('#screen');
  await press(page, `MENU ${'DOWN '.repeat(ITEMS[item])}SELECT`);
  if (text === undefined) return;
  await page.waitForSelector('#entry.open');
  await page.fill('#text', text);
}
async function confirm(page) {
  await page.bringToFront();
  await page.focus('#text');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('#entry.open') && window.phonePage.pending === 0);
}

test('two tabs adding records lose none; a change made on a stale screen is refused and says so', () =>
  inBrowser(async (context) => {
    const { page: a, errors } = await openPage(context, web.base + PEMBLO);
    // b tells of its writes but hears nothing of a's: only the read-modify-write of each input
    // keeps a's record.
    const deaf = await context.newPage();
    await deaf.addInitScript(() => {
      self.BroadcastChannel = class extends BroadcastChannel {
        set onmessage(listener) {}
      };
    });
    const { page: b } = await openPage(context, web.base + PEMBLO, { page: deaf });
    // Both editors open on the list as it was, then confirmed at once.
    await menuItem(a, 'add', 'Ann');
    await menuItem(b, 'add', 'Bob');
    await Promise.all([a, b].map((page) => page.press('#text', 'Enter')));
    for (const page of [a, b]) await page.waitForFunction(() => window.phonePage.saves > 0 && window.phonePage.pending === 0);
    const [first, ...added] = (await downloaded(a)).split('\r\n');  // in the order the lock gave
    assert.deepEqual([first, ...[...added].sort()], [DEFAULT_LIST, 'Ann', 'Bob']);
    assert.match(await b.textContent('#status'), /^Saved in this browser$/);

    // b deletes the first record: a hears of it and repaints (its program keeps its count).
    const shown = await canvasPicture(a);
    await b.reload();
    await b.waitForFunction(() => window.phonePage.ready);
    await menuItem(b, 'delete');
    let repainted = false;
    for (let i = 0; i < 50 && !repainted; ++i, await a.waitForTimeout(100))
      repainted = difference(await canvasPicture(a), shown) !== null;
    assert.ok(repainted, 'a shows the list without its first record');
    assert.match(await a.textContent('#status'), /^The list was changed in another tab/);

    // a edits record 2 while b deletes it: a's screen showed a record the list no longer holds
    // there, so a's change is refused as the native editor refuses it.
    for (const page of [a, b]) {
      await page.reload();
      await page.waitForFunction(() => window.phonePage.ready);
    }
    await a.focus('#screen');
    await press(a, 'DOWN');
    await menuItem(a, 'edit', 'Changed');
    await b.focus('#screen');
    await press(b, 'DOWN');
    await menuItem(b, 'delete');
    await b.waitForFunction(() => window.phonePage.saves > 0);
    await confirm(a);
    const refusal = 'BlackList.txt not changed: the file changed since it was shown';
    assert.equal(await a.textContent('#status'), refusal);
    assert.equal(await a.getAttribute('#status', 'class'), 'failed', 'the refusal shows in red');
    // The phone's own error box says it too, as on the phone: the box as the golden screen has
    // it (the list under it differs).
    const box = (p) => ({ width: 157, height: 113, rgb: Uint8Array.from({ length: 157 * 113 * 3 },
      (_, i) => p.rgb[((48 + Math.floor(i / 3 / 157)) * 176 + 9 + Math.floor(i / 3) % 157) * 3 + i % 3]) });
    const golden = readPng(join(process.env.PHONE_GOLDEN, 'pemblo_refused_changed_en.png'));
    assert.equal(difference(box(await canvasPicture(a)), box(golden), { rgb565: true }), null);
    assert.equal(await a.evaluate(() => document.getElementById('log').open), false, 'the log starts closed');
    assert.match(await a.textContent('#log summary'), /^Log \(1\)$/);
    assert.equal(await a.textContent('#log-lines'), refusal);
    assert.equal(await downloaded(a), added[0]);
    assert.deepEqual(errors, []);
  }));

test('the list file: an opened file is the list, byte for byte; the download gives the stored bytes; a file too large is refused', () =>
  inBrowser(async (context) => {
    const { page, errors } = await openPage(context, web.base + PEMBLO);
    const dir = mkdtempSync(join(tmpdir(), 'phone-list-'));
    const open = async (name, bytes) => {
      writeFileSync(join(dir, name), bytes, 'latin1');
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
        page.getByRole('button', { name: 'Open a list file' }).click()]);
      await chooser.setFiles(join(dir, name));
      await page.waitForFunction((name) => new RegExp(`^(Opened |Not opened: )${name}`)
        .test(document.getElementById('status').textContent), name);
      return page.textContent('#status');
    };
    try {
      const en = joinRecords(englishList);
      assert.match(await open('mine.txt', en), /^Opened mine.txt: 13 records/);
      await press(page, 'DOWN DOWN');
      await expectGolden(page, 'pemblo_page_en', { rgb565: true });
      assert.equal(await downloaded(page), en);

      // Bytes the editor never writes stay as they are: Windows-1251, a lone LF, a CR at the end.
      const odd = 'Ivan\r\n\xCF\xE5\xF2\xF0\nx\r';
      assert.match(await open('odd.txt', odd), /^Opened odd.txt: 2 records/);
      assert.equal(await downloaded(page), odd);

      assert.match(await open('big.txt', 'x'.repeat((1 << 20) + 1)),
                   /^Not opened: big.txt is 1048577 bytes; the page takes a list file of at most 1048576 bytes/);
      assert.equal(await downloaded(page), odd);
      assert.deepEqual(errors, []);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }));

// What the storage may hold in place of the list, and the download of it as it is.
const FOUND = [
  { value: '42', shown: 'a number (42)', file: '42' },
  { value: '({ a: [1] })', shown: 'an object', file: '{"a":[1]}' },
  { value: 'Uint16Array.of(0x4241).buffer', shown: 'an ArrayBuffer of 2 bytes', file: 'AB' },
  { value: '"Ann"', shown: 'a text of 3 characters', file: 'Ann' },
];

test('stored data the page cannot use: it starts, says what it found, downloads it as it is, and replaces it only when asked', () =>
  inBrowser(async (context) => {
    const { page, errors } = await openPage(context, web.base + PEMBLO);
    for (const { value, shown, file } of FOUND) {
      await page.evaluate((value) => new Promise((resolve, reject) => {
        const open = indexedDB.open('phone-sim');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('files', 'readwrite');
          tx.objectStore('files').put(eval(value), 'pemblo/BlackList.txt');
          tx.oncomplete = () => (open.result.close(), resolve());
        };
      }), value);
      await page.reload();
      await page.waitForFunction(() => window.phonePage.ready);
      assert.match(await page.textContent('#found'), new RegExp(`holds BlackList.txt as ${shown.replace(/[()]/g, '\\$&')}`));
      await menuItem(page, 'add', 'Ann');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /^Not saved/.test(document.getElementById('status').textContent));
      assert.equal(await downloaded(page), file, `${shown}, after a change`);

      await page.getByRole('button', { name: 'Start a fresh list' }).click();
      await page.waitForFunction(() => document.getElementById('status').textContent === 'A fresh list was started');
      assert.ok(await page.isHidden('#found'));
      assert.equal(await downloaded(page), DEFAULT_LIST);
      await expectGolden(page, 'pemblo_default_en', { rgb565: true });
    }
    assert.deepEqual(errors, []);
  }));

const BAD_PARAMETERS = [
  ['?app=foo', /\?app=foo: app takes kav or pemblo/],
  ['?app=kav&clock=25:99:00', /\?clock=25:99:00: clock takes a time of day HH:MM:SS/],
  ['?lang=de', /\?lang=de: lang takes en or ru/],
  ['?time=fast', /\?time=fast: time takes real or virtual/],
  ['?zoom=0', /\?zoom=0: zoom takes a whole number from 1 to 16/],
  ['?frobnicate=1', /\?frobnicate is no parameter of this page \(it takes app, lang, clock, time, zoom\)/],
  ['?app=kav&app=pemblo', /\?app is given 2 times/],
];

test('a bad query parameter stops the page with a message naming it and what it takes', () =>
  inBrowser(async (context) => {
    for (const [query, message] of BAD_PARAMETERS) {
      const { page, errors } = await openPage(context, web.base + query, { ready: false });
      await page.waitForFunction(() => window.phonePage?.problems.length);
      assert.match(await page.textContent('#status'), message, query);
      assert.match(await page.textContent('#status'), /^Not started: /, query);
      const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
        .filter((name) => /(kav|pemblo)\.js$/.test(name)));
      assert.deepEqual(loaded, [], `${query}: no program loaded`);
      assert.equal(await page.isVisible('#help h2'), false, `${query}: no heading over keys not listed`);
      assert.deepEqual(errors, [], query);
    }
  }));

test('after the program ends the screen dims with a note; R and "Start again" start it afresh', () =>
  inBrowser(async (context) => {
    const { page, errors } = await openPage(context, web.base + '?time=virtual&clock=12:00:00');
    // The legend lists R only while it works: once the program has ended.
    const restartListed = () => page.isVisible('#legend tr.when-ended');
    assert.equal(await restartListed(), false, 'R listed while the program runs');
    const end = async () => {
      await press(page, 'UP MENU UP SELECT LEFT');  // a band changed, then "Exit", "Yes"
      const last = await canvasPicture(page);
      await press(page, 'SELECT');
      await page.waitForFunction(() => window.phonePage.ended);
      assert.ok(await page.isVisible('#ended'));
      assert.ok(await restartListed(), 'R not listed once the program ended');
      assert.match(await page.textContent('#status'), /^The program has ended: "Start again" or R starts it again$/);
      last.rgb = last.rgb.map((v) => v >> 2);
      assert.equal(difference(await canvasPicture(page), last), null, 'the last screen, dimmed');
    };
    await end();
    await page.keyboard.press('r');
    await page.waitForFunction(() => !window.phonePage.ended);
    await expectGolden(page, 'kav_main_start');
    await end();
    await page.getByRole('button', { name: 'Start again' }).click();
    await page.waitForFunction(() => !window.phonePage.ended);
    assert.ok(!(await page.isVisible('#ended')));
    assert.equal(await restartListed(), false);
    await expectGolden(page, 'kav_main_start');
    assert.deepEqual(errors, []);
  }));

test('after a first visit both programs load offline; a new build replaces the cache', () =>
  inBrowser(async (context) => {
    // A copy of the site on a server of its own, which the test changes and stops.
    const copy = mkdtempSync(join(tmpdir(), 'phone-site-'));
    cpSync(site, copy, { recursive: true });
    let server = await serve(copy, 0);
    const port = server.address().port, base = `http://127.0.0.1:${port}/`;
    const stop = () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
    const cached = (page) => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const files = await caches.open(names[0]).then((cache) => cache.keys());
      return { names, legend: await (await caches.match('legend.js')).text(), files: files.length };
    });
    try {
      const { page, errors } = await openPage(context, base + '?time=virtual&clock=12:00:00');
      const first = await cached(page);
      assert.equal(first.names.length, 1);

      await stop();
      for (const [query, golden, rgb565] of [['?time=virtual&clock=12:00:00', 'kav_main_start', false],
                                             [PEMBLO, 'pemblo_default_en', true]]) {
        await page.goto(base + query);
        await page.waitForFunction(() => window.phonePage?.ready, null, { timeout: 10000 });
        await expectGolden(page, golden, { rgb565 });
      }

      // A new build: one file changed, the service worker written again.
      writeFileSync(join(copy, 'legend.js'), `${readFileSync(join(copy, 'legend.js'), 'utf8')}// new build\n`);
      const files = JSON.parse(/const FILES = (.*);/.exec(readFileSync(join(copy, 'sw.js'), 'utf8'))[1])
        .map((file) => (file === './' ? 'index.html' : file));
      const made = spawnSync('node', [join(import.meta.dirname, '../tools/offline-cache.mjs'), copy,
        join(import.meta.dirname, '../site/sw.js'), join(copy, 'sw.js'), ...files], { encoding: 'utf8' });
      assert.equal(made.status, 0, made.stderr);
      server = await serve(copy, port);
      await page.goto(base + '?time=virtual');
      await page.waitForFunction(() => window.phonePage?.ready);
      let second;
      for (let tries = 0; tries < 100; ++tries) {
        second = await cached(page);
        if (second.names.length === 1 && second.names[0] !== first.names[0]) break;
        await page.waitForTimeout(100);
      }
      assert.notEqual(second.names[0], first.names[0], 'the new build\'s cache');
      assert.match(second.legend, /\/\/ new build\n$/);
      assert.equal(second.files, files.length);
      assert.deepEqual(errors, []);
    } finally {
      await stop();
      rmSync(copy, { recursive: true, force: true });
    }
  }));

test('a clean load asks for nothing missing and logs no console error; the page can be installed', () =>
  inBrowser(async (context) => {
    for (const query of ['', '?app=pemblo']) {
      const { page, errors } = await openPage(context, web.base + query, { fresh: true, ready: false });
      const failures = [];
      page.on('response', (response) => response.status() >= 400 && failures.push(response.url()));
      await page.reload();
      await page.waitForFunction(() => window.phonePage?.ready);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForTimeout(300);
      assert.deepEqual([...errors, ...failures], [], query);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], query);
    }
  }));
