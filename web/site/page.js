// The page: one program of the phone in a canvas, driven by the keyboard, the on-screen keypad
// and a text field for the character editor; its files kept in the browser's storage.
// The module (PROGRAM.js/.wasm, from web/page.cpp) does the phone; the page only moves events
// in and pixels out. window.phonePage exposes the state the browser test reads.
import { buildKeypad, listenToKeyboard } from './controls.js';
import { EditorField } from './editor.js';
import { KeyTable } from './keys.js';
import { legendRows } from './legend.js';
import { loadProgram } from './load.js';
import { Saver } from './saver.js';
import { Screen } from './screen.js';

const params = new URLSearchParams(location.search);
const program = params.get('app') === 'pemblo' ? 'pemblo' : 'kav';
const lang = params.get('lang') === 'ru' ? 'ru' : 'en';
const $ = (id) => document.getElementById(id);

let saver = null, screen = null;
const page = (window.phonePage = {
  ready: false, keyTimes: [],
  get pending() { return saver?.pending ?? 0; },  // changes not yet saved
  get saves() { return saver?.saves ?? 0; },
  get backlight() { return screen?.backlight; },
});

function status(text, kind = '') {
  $('status').textContent = text;
  $('status').className = kind;
}

function ended() {
  status('The program has ended: reload the page to start it again.');
  page.ended = true;
}

function showHeader() {
  $(`app-${program}`).setAttribute('aria-current', 'page');
  $('lang').value = lang;
  $('lang').onchange = () => {
    params.set('lang', $('lang').value);
    location.search = params.toString();
  };
}

// The time of day at start: ?clock=HH:MM:SS (as --clock gives it), else this computer's.
function startClock() {
  const given = (params.get('clock') ?? '').match(/^([01]\d|2[0-3]):([0-5]\d):([0-5]\d)$/);
  if (given) return given.slice(1).map(Number);
  const t = new Date();
  return [t.getHours(), t.getMinutes(), t.getSeconds()];
}

async function main() {
  showHeader();
  const { M, store, storeError, files, readFiles } = await loadProgram(program);
  const keys = new KeyTable(M);
  saver = new Saver(store, readFiles, { stored: new Map(files), status, noStorage: storeError });
  const canvas = $('screen');
  screen = new Screen(M, canvas, $('zoom'), Number(params.get('zoom')));

  // After every input and frame: the editor's field, the screen and the files follow the phone.
  function follow() {
    editor.sync();
    screen.paint();
    saver.check();
  }
  function afterInput() {
    follow();
    if (!M._phone_running()) ended();
  }
  const editor = new EditorField(M, { field: $('text'), entry: $('entry'), screen, canvas, afterInput });
  const phone = {
    keyDown(code) {
      const start = performance.now();
      M._phone_key_down(code, start);
      afterInput();
      page.keyTimes.push(performance.now() - start);
    },
    keyUp: (code) => M._phone_key_up(code),
  };
  listenToKeyboard(keys, { editor, screen, phone });
  buildKeypad($('keypad'), keys, { editor, phone });
  $('zoom-in').onclick = () => screen.setZoom(screen.zoom + 1);
  $('zoom-out').onclick = () => screen.setZoom(screen.zoom - 1);
  $('legend').tBodies[0].innerHTML = legendRows(keys.keys);

  // Start, then one frame at a time in real time. ?time=virtual keeps the phone's clock still,
  // as in headless runs, so that screens are repeatable.
  screen.setZoom(screen.zoom);
  const [h, m, s] = startClock();
  const realTime = params.get('time') !== 'virtual';
  if (!M.ccall('phone_start', 'number', ['string', 'number', 'number', 'number', 'number', 'number'],
               [lang, h, m, s, realTime ? 1 : 0, performance.now()])) {
    status(`Cannot start ${program}: ${M.UTF8ToString(M._phone_error())}`, 'failed');
    return;
  }
  afterInput();
  canvas.focus();
  status(files.size ? 'Ready: the list was read from this browser' : 'Ready');
  page.ready = true;
  page.firstScreen = performance.now();
  (function frameLoop() {
    if (!M._phone_running()) return ended();
    M._phone_tick(performance.now());
    follow();
    requestAnimationFrame(frameLoop);
  })();
}

main().catch((error) => {
  status(`The page failed: ${error.message}`, 'failed');
  console.error(error);
});
