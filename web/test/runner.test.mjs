// The node runner (scripts/web-run) against the golden screens that the native tests check:
// the same scripts give the same pixels. Also its script file, SHOT, exit statuses and the
// list file in --dir.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { difference, readPng } from './png.mjs';
import { englishList, russianList, joinRecords } from './lists.mjs';

const build = process.env.PHONE_WEB_BUILD;
const golden = process.env.PHONE_GOLDEN;
assert.ok(build && golden, 'PHONE_WEB_BUILD and PHONE_GOLDEN name the web build and tests/golden');

// Runs APP with ARGS in a fresh directory that holds `list` as the list file (none: no file).
function webRun(app, args, { list, cwd } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'web-run-'));
  if (list !== undefined) writeFileSync(join(dir, 'BlackList.txt'), list, 'latin1');
  const result = spawnSync('node', [join(build, 'run', `${app}.js`), app, '--dir', dir, ...args],
    { cwd: cwd ?? dir, encoding: 'utf8' });
  return { ...result, dir, done: () => rmSync(dir, { recursive: true, force: true }) };
}

function expectScreen(path, name, rgb565) {
  const problem = difference(readPng(path), readPng(join(golden, `${name}.png`)), { rgb565 });
  assert.equal(problem, null, `${name}: ${problem}`);
}

const en = joinRecords(englishList), ru = joinRecords(russianList);
const bands1 = 'DOWN DOWN DOWN DOWN RIGHT UP UP UP RIGHT RIGHT DOWN RIGHT UP UP UP';
const screens = [
  { name: 'kav_main_start', app: 'kav', keys: '' },
  { name: 'kav_main_bands_1', app: 'kav', keys: `${bands1} RIGHT UP LEFT` },
  { name: 'kav_main_bands_2', app: 'kav',
    keys: 'UP RIGHT UP RIGHT UP RIGHT UP RIGHT UP UP RIGHT UP UP LEFT LEFT' },
  { name: 'kav_menu', app: 'kav', keys: 'DOWN MENU DOWN' },
  { name: 'kav_result', app: 'kav', keys: `${bands1} MENU SELECT` },
  { name: 'kav_about', app: 'kav', keys: 'MENU DOWN SELECT' },
  { name: 'kav_exit_no', app: 'kav', keys: 'MENU UP SELECT' },
  { name: 'kav_exit_yes', app: 'kav', keys: 'MENU UP SELECT LEFT' },
  { name: 'pemblo_default_en', app: 'pemblo', keys: '' },
  { name: 'pemblo_default_ru', app: 'pemblo', lang: 'ru', keys: '' },
  { name: 'pemblo_page_en', app: 'pemblo', list: en, keys: 'DOWN DOWN' },
  { name: 'pemblo_page_ru', app: 'pemblo', lang: 'ru', list: ru, keys: 'DOWN DOWN' },
  { name: 'pemblo_last_page_en', app: 'pemblo', list: en, keys: 'UP' },
  { name: 'pemblo_last_page_ru', app: 'pemblo', lang: 'ru', list: ru, keys: 'UP' },
  { name: 'pemblo_menu_en', app: 'pemblo', list: en, keys: 'DOWN MENU DOWN DOWN' },
  { name: 'pemblo_menu_ru', app: 'pemblo', lang: 'ru', list: ru, keys: 'DOWN MENU DOWN DOWN' },
  { name: 'pemblo_exit_en', app: 'pemblo', list: en, keys: 'MENU UP SELECT LEFT' },
  { name: 'pemblo_exit_ru', app: 'pemblo', lang: 'ru', list: ru, keys: 'MENU UP SELECT' },
  { name: 'pemblo_about_en', app: 'pemblo', list: en, keys: 'MENU UP UP SELECT' },
  { name: 'pemblo_about_ru', app: 'pemblo', lang: 'ru', list: ru, keys: 'MENU UP UP SELECT' },
  { name: 'pemblo_error_en', app: 'pemblo', keys: 'MENU DOWN SELECT' },
  { name: 'pemblo_error_ru', app: 'pemblo', lang: 'ru', list: '\xC8\xE2\xE0\xED',
    keys: 'MENU DOWN SELECT' },
  // The platform's character editor, drawn with the font cut from Unifont for the page:
  // "Привет, мир! Это запись чёрного списка №1" in Windows-1251.
  { name: 'editor_ru', app: 'pemblo', keys: 'MENU SELECT',
    list: '\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xDD\xF2\xEE \xE7\xE0\xEF\xE8\xF1\xFC ' +
      '\xF7\xB8\xF0\xED\xEE\xE3\xEE \xF1\xEF\xE8\xF1\xEA\xE0 \xB91' },
];

for (const screen of screens) {
  test(`golden screen ${screen.name}`, () => {
    const run = webRun(screen.app, ['--lang', screen.lang ?? 'en', '--keys', screen.keys,
      '--screenshot', 'shot.png'], { list: screen.list });
    try {
      assert.equal(run.status, 0, run.stderr);
      // The list editor draws in 5-6-5 and is compared so, as the native tests do.
      expectScreen(join(run.dir, 'shot.png'), screen.name, screen.app === 'pemblo');
    } finally {
      run.done();
    }
  });
}

test('a script file with SHOT writes each screen where the script is run from', () => {
  const run = webRun('kav', ['--script', 'exit.txt', '--screenshot', 'end.png']);
  try {
    // The file is made after the run's directory: run again in it.
    writeFileSync(join(run.dir, 'exit.txt'), 'menu up  # the exit item\nSELECT\nSHOT no.png\nLEFT\n');
    const again = spawnSync('node', [join(build, 'run', 'kav.js'), 'kav', '--dir', run.dir,
      '--script', 'exit.txt', '--screenshot', 'end.png'], { cwd: run.dir, encoding: 'utf8' });
    assert.equal(again.status, 0, again.stderr);
    expectScreen(join(run.dir, 'no.png'), 'kav_exit_no', false);
    expectScreen(join(run.dir, 'end.png'), 'kav_exit_yes', false);
  } finally {
    run.done();
  }
});

test('exit statuses and messages match the phone command', () => {
  const cases = [
    { args: ['--keys', 'MENU\nJUMP'], status: 2, message: /--keys, line 2: unknown word "JUMP"/ },
    { args: ['--clock', '25:00:00'], status: 2, message: /--clock/ },
    { args: ['--lang', 'de'], status: 2, message: /--lang/ },
    { args: ['--frobnicate', '1'], status: 2, message: /--frobnicate/ },
    { args: ['--script', 'missing.txt'], status: 1, message: /cannot read script missing\.txt/ },
    { args: ['--keys', 'MENU UP SELECT SELECT'], status: 0, message: /^(?![\s\S]*web-run)/ },
  ];
  for (const c of cases) {
    const run = webRun('kav', c.args);
    try {
      assert.equal(run.status, c.status, `${c.args.join(' ')}: ${run.stderr}`);
      assert.match(run.stderr, c.message, c.args.join(' '));
    } finally {
      run.done();
    }
  }
  const other = spawnSync('node', [join(build, 'run', 'kav.js'), 'pemblo'], { encoding: 'utf8' });
  assert.equal(other.status, 2);
  assert.match(other.stderr, /this module runs kav/);
});

// The native editor's font is the whole of Unifont; the page's leaves out only the CJK
// ideographs.
test('the editor draws other scripts with the glyphs of the whole font', () => {
  const text = 'Ωμέγα שלום سلام नमस्ते สวัสดี 한국어 カタカナ →★♥€№';
  const dir = mkdtempSync(join(tmpdir(), 'web-font-'));
  const shot = (name, font) => {
    const run = spawnSync('node', [join(build, 'run', 'pemblo.js'), 'pemblo', '--dir', dir,
      '--keys', `MENU SELECT TYPE "${text}"`, '--screenshot', join(dir, name)],
      { encoding: 'utf8', env: { ...process.env, ...(font && { PHONE_WEB_FONT: font }) } });
    assert.equal(run.status, 0, run.stderr);
    return readPng(join(dir, name));
  };
  try {
    assert.equal(difference(shot('page.png'), shot('whole.png', process.env.PHONE_UNIFONT)), null);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('an editor\'s font that cannot serve is refused in one line, before the program runs', () => {
  const empty = join(mkdtempSync(join(tmpdir(), 'web-font-')), 'empty.hex');
  writeFileSync(empty, 'not a font\n');
  const cases = [
    ['/nonexistent/unifont.hex', /^web-run: cannot read the editor's font \/nonexistent\/unifont.hex: No such file or directory\n$/],
    [empty, /^web-run: the editor's font .*empty.hex holds no glyph \(unifont.hex lines\)\n$/],
  ];
  for (const [font, message] of cases)
    for (const app of ['kav', 'pemblo']) {
      const run = spawnSync('node', [join(build, 'run', `${app}.js`), app, '--dir', dirname(empty), '--keys', 'MENU'],
        { encoding: 'utf8', env: { ...process.env, PHONE_WEB_FONT: font } });
      assert.equal(run.status, 1, `${app} ${font}: ${run.stderr}`);
      assert.match(run.stderr, message, `${app} ${font}`);
    }
  rmSync(dirname(empty), { recursive: true, force: true });
});

test('a record typed in Cyrillic reaches the list file in --dir, in Windows-1251', () => {
  const run = webRun('pemblo', ['--keys', 'MENU SELECT TYPE "Пётр +79001234567" OK'],
    { list: 'Ivan' });
  try {
    assert.equal(run.status, 0, run.stderr);
    assert.equal(readFileSync(join(run.dir, 'BlackList.txt'), 'latin1'),
      '\xCF\xB8\xF2\xF0 +79001234567');
  } finally {
    run.done();
  }
});
