// What the browser tests share: the site of the web build served by serve.mjs, Debian's
// chromium driven by playwright-core (which downloads no browser) with a fresh profile for each
// browser, the phone's keys as a person presses them, and the canvas against the golden
// screens.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../serve.mjs';
import { difference, readPng } from './png.mjs';

export const build = process.env.PHONE_WEB_BUILD;
const golden = process.env.PHONE_GOLDEN;
assert.ok(build && golden, 'PHONE_WEB_BUILD and PHONE_GOLDEN name the web build and tests/golden');
export const site = join(build, 'site');
export const shots = join(build, 'screenshots');
mkdirSync(shots, { recursive: true });

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
// As the machine's notes give them: without the network flags chromium keeps calling out.
export const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The server and a folder for the profiles, for the tests of one file: `web.base` is the site's
// URL once the tests run.
export function servedSite() {
  const web = {};
  let profiles;
  before(async () => {
    web.server = await serve(site, 0);
    web.base = `http://127.0.0.1:${web.server.address().port}/`;
    profiles = mkdtempSync(join(tmpdir(), 'phone-web-profile-'));
  });
  after(() => {
    web.server?.close();
    if (profiles) rmSync(profiles, { recursive: true, force: true });
  });
  // A browser with a fresh profile: its storage starts empty. `device`: playwright's viewport,
  // deviceScaleFactor, isMobile, hasTouch (a desktop's window without).
  web.launch = (device = { viewport: { width: 1100, height: 960 } }) =>
    chromium.launchPersistentContext(mkdtempSync(join(profiles, 'p-')), {
      executablePath: chromiumPath, headless: true, args: FLAGS, ...device,
    });
  // Runs body(context) in a browser of its own (`device` as for launch), closed after.
  web.inBrowser = async (body, device) => {
    const context = await web.launch(device);
    try {
      return await body(context);
    } finally {
      await context.close();
    }
  };
  return web;
}

// Opens `url` in `page`, or in a page of `context` (its first page unless `fresh`), and waits
// for the program to start; `errors` gathers the page's uncaught errors and console errors.
export async function openPage(context, url, { page = null, fresh = false, ready = true } = {}) {
  page ??= (!fresh && context.pages()[0]) || await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  await page.goto(url);
  if (ready) await page.waitForFunction(() => window.phonePage?.ready, null, { timeout: 10000 });
  return { page, errors };
}

// The canvas's pixels, one sample a phone pixel, as RGB.
export async function canvasPicture(page) {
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

// The calculator's key presses so far (a held key's repeats included): its debug line of each,
// in the page's log.
export const keyPresses = (page) =>
  page.evaluate(() => window.phonePage.log.filter((line) => /KeyPress = 0x/.test(line)).length);

// Script words to the keys a person presses in the page.
const DOM_KEY = { UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight',
  MENU: 'F1', SOFT2: 'F2', SELECT: 'Enter', LIGHT: 'l', END: 'End' };
export async function press(page, words) {
  for (const word of words.split(/\s+/).filter(Boolean)) await page.keyboard.press(DOM_KEY[word]);
}

export async function expectGolden(page, name, { rgb565 = false, dim = false } = {}) {
  const expected = readPng(join(golden, `${name}.png`));
  if (dim) expected.rgb = expected.rgb.map((v) => v >> 2);  // a quarter as bright
  const problem = difference(await canvasPicture(page), expected, { rgb565 });
  assert.equal(problem, null, `${name}${dim ? ' dimmed' : ''}: ${problem}`);
}
