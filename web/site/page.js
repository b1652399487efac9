// The page: one program of the phone in a canvas, driven by the keyboard, the on-screen keypad
// and a text field for the character editor; its files kept in the browser's storage.
// The module (PROGRAM.js/.wasm, from web/page.cpp) does the phone; this file only moves
// events in and pixels out. window.phonePage exposes the state the browser test reads.
import { FileStore } from './store.js';

const W = 176, H = 220, BLINK_MS = 500;
const params = new URLSearchParams(location.search);
const program = params.get('app') === 'pemblo' ? 'pemblo' : 'kav';
const lang = params.get('lang') === 'ru' ? 'ru' : 'en';
const $ = (id) => document.getElementById(id);

const page = (window.phonePage = { ready: false, pending: 0, saves: 0, keyTimes: [] });

function status(text, kind = '') {
  $('status').textContent = text;
  $('status').className = kind;
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${src}`));
    document.head.append(script);
  });
}

// DOM key events to the window's key names (sim/input.cpp); letters by their place on the
// keyboard, so that any layout works.
function windowKeyName(event) {
  if (event.code === 'NumpadEnter') return 'keypad Enter';
  if (event.code === 'KeyL') return 'L';
  return { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
           Enter: 'Enter', F1: 'F1', F2: 'F2', End: 'End' }[event.key] ?? null;
}

// How the keypad labels each phone key, by its script word.
const KEYPAD = [
  ['MENU', 'Menu'], ['LIGHT', '☼'], ['SOFT2', '●'],
  [null], ['UP', '▲'], [null],
  ['LEFT', '◀'], ['SELECT', 'OK'], ['RIGHT', '▶'],
  [null], ['DOWN', '▼'], ['END', '✆'],
];

async function main() {
  $(`app-${program}`).setAttribute('aria-current', 'page');
  $('lang').value = lang;
  $('lang').onchange = () => {
    params.set('lang', $('lang').value);
    location.search = params.toString();
  };

  // Without the browser's storage (some private windows) the program still runs; the page
  // says that its changes are not kept.
  let storeError = null;
  const [store] = await Promise.all([
    FileStore.open(program).catch((error) => ((storeError = error), null)),
    loadScript(`${program}.js`)]);
  const [M, font, files] = await Promise.all([
    createPhoneModule(), fetch('unifont.hex').then((r) => r.arrayBuffer()),
    store ? store.load() : new Map()]);

  const dir = M.UTF8ToString(M._phone_dir());
  M.FS.writeFile(M.UTF8ToString(M._phone_font()), new Uint8Array(font));
  M.FS.mkdirTree(dir);
  for (const [name, bytes] of files) M.FS.writeFile(`${dir}/${name}`, bytes);

  // The key table: script word, what it is, whether it repeats, its window keys.
  const keys = [];
  const windowKeys = new Map();  // window key name to its code for phone_key_down
  for (let i = 0; i < M._phone_key_count(); ++i) {
    const key = { word: M.UTF8ToString(M._phone_key_word(i)), what: M.UTF8ToString(M._phone_key_what(i)),
                  repeats: !!M._phone_key_repeats(i), window: [] };
    for (let j = 0; j < 2; ++j) {
      const code = M._phone_key_window(i, j);
      if (!code) continue;
      const name = M.UTF8ToString(M._phone_window_key_name(code));
      key.window.push({ name, code });
      windowKeys.set(name, code);
    }
    keys.push(key);
  }

  // ---- the files: every change goes to the browser's storage, and the page says when ----
  let saved = new Map(files);
  let saving = Promise.resolve();
  const same = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);
  function persist() {
    const now = new Map(M.FS.readdir(dir).filter((n) => n !== '.' && n !== '..')
      .map((name) => [name, M.FS.readFile(`${dir}/${name}`)]));
    const changes = new Map();
    for (const [name, bytes] of now) if (!same(bytes, saved.get(name))) changes.set(name, bytes);
    for (const name of saved.keys()) if (!now.has(name)) changes.set(name, null);
    if (!changes.size) return;
    saved = now;
    if (!store) return status(`Not saved: this browser gives the page no storage (${storeError})`, 'failed');
    page.pending++;
    status('Saving…', 'busy');
    saving = saving.then(() => store.save(changes)).then(() => {
      page.saves++;
      if (--page.pending === 0) status('Saved in this browser');
    }, (error) => {
      page.pending--;
      status(`Not saved: ${error}`, 'failed');
    });
  }

  // ---- the screen ----
  const canvas = $('screen');
  const ctx = canvas.getContext('2d');
  const frame = document.createElement('canvas');
  frame.width = W;
  frame.height = H;
  const frameCtx = frame.getContext('2d');
  const ratio = window.devicePixelRatio || 1;
  // Zoom in whole device pixels, so that every phone pixel is a crisp square.
  let zoom = Number(params.get('zoom')) ||
    Math.max(1, Math.min(Math.floor((innerHeight - 200) * ratio / H), Math.round(3 * ratio)));
  function setZoom(z) {
    zoom = Math.min(16, Math.max(1, z));
    canvas.width = W * zoom;
    canvas.height = H * zoom;
    canvas.style.width = `${(W * zoom) / ratio}px`;
    canvas.style.height = `${(H * zoom) / ratio}px`;
    $('zoom').textContent = `×${zoom}`;
    paint();
  }
  let blinkStart = 0;
  function paint() {
    const cursor = Math.floor((performance.now() - blinkStart) / BLINK_MS) % 2 === 0;
    const rgba = new Uint8ClampedArray(M.HEAPU8.buffer, M._phone_frame(cursor ? 1 : 0), W * H * 4);
    frameCtx.putImageData(new ImageData(rgba, W, H), 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(frame, 0, 0, W * zoom, H * zoom);
    page.backlight = !!M._phone_backlight();
  }

  // ---- the character editor's text field ----
  const field = $('text');
  let editorOpen = false;
  function editorText() {
    return M.UTF16ToString(M._phone_editor_text(), M._phone_editor_length() * 2);
  }
  function syncEditor() {
    const open = !!M._phone_editor_open();
    if (open !== editorOpen) {
      editorOpen = open;
      $('entry').classList.toggle('open', open);
      if (open) {
        field.maxLength = M._phone_editor_max();
        field.value = editorText();
        field.setSelectionRange(field.value.length, field.value.length);
        field.focus();
        blinkStart = performance.now();
      } else {
        canvas.focus();
      }
    }
  }
  function editorInput() {
    const text = field.value, cursor = field.selectionStart ?? text.length;
    const ptr = M._malloc(text.length * 2 + 2);
    M.stringToUTF16(text, ptr, text.length * 2 + 2);
    M._phone_editor_set(ptr, text.length, cursor);
    M._free(ptr);
    const now = editorText(), at = M._phone_editor_cursor();
    if (field.value !== now) field.value = now;
    field.setSelectionRange(at, at);
    blinkStart = performance.now();
    paint();
  }
  field.addEventListener('input', editorInput);
  // A moved cursor goes to the editor; a selection is left to the user (typing replaces it).
  for (const type of ['keyup', 'click', 'select'])
    field.addEventListener(type, () => editorOpen && field.selectionStart === field.selectionEnd && editorInput());
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'F2') M._phone_editor_ok();
    else if (event.key === 'Escape') M._phone_editor_back();
    else if (event.key !== 'F1') return;
    event.preventDefault();
    if (!event.repeat) afterInput();
  });

  // ---- keys: the keyboard and the keypad ----
  function afterInput() {
    syncEditor();
    paint();
    persist();
    if (!M._phone_running()) ended();
  }
  function keyDown(code) {
    const start = performance.now();
    M._phone_key_down(code, start);
    afterInput();
    page.keyTimes.push(performance.now() - start);
  }
  document.addEventListener('keydown', (event) => {
    if (event.target === field || event.ctrlKey || event.altKey || event.metaKey) return;
    if (editorOpen) return field.focus();  // the character editor has the keyboard
    if (event.key === '+' || event.key === '=') return setZoom(zoom + 1), event.preventDefault();
    if (event.key === '-') return setZoom(zoom - 1), event.preventDefault();
    const code = windowKeys.get(windowKeyName(event));
    if (code === undefined) return;
    event.preventDefault();
    if (!event.repeat) keyDown(code);  // the phone repeats held keys itself
  });
  document.addEventListener('keyup', (event) => {
    const code = windowKeys.get(windowKeyName(event));
    if (code !== undefined) M._phone_key_up(code);
  });
  $('zoom-in').onclick = () => setZoom(zoom + 1);
  $('zoom-out').onclick = () => setZoom(zoom - 1);

  const keyOfWord = new Map(keys.map((key) => [key.word, key]));
  for (const [word, label] of KEYPAD) {
    const button = document.createElement(word ? 'button' : 'span');
    $('keypad').append(button);
    if (!word) continue;
    const key = keyOfWord.get(word);
    button.textContent = label;
    button.dataset.word = word;
    button.title = key.what;
    const code = key.window[0].code;
    let down = false;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      button.classList.add('pressed');
      down = true;
      // While the editor is open, the soft key and select confirm and the red key goes back.
      if (editorOpen) {
        if (word === 'SOFT2' || word === 'SELECT') M._phone_editor_ok();
        else if (word === 'END') M._phone_editor_back();
        return afterInput();
      }
      keyDown(code);
    });
    const up = () => {
      if (!down) return;
      down = false;
      button.classList.remove('pressed');
      M._phone_key_up(code);
    };
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, up);
  }

  // The legend, from the key table: keys in a row that do the same share a line, as in
  // `phone --help`.
  const rows = [];
  for (let i = 0; i < keys.length;) {
    let end = i + 1;
    while (end < keys.length && keys[end].what === keys[i].what) ++end;
    const names = keys.slice(i, end).flatMap((key) => key.window.map((w) => `<kbd>${w.name}</kbd>`));
    rows.push(`<tr><td>${names.join(' ')}</td><td>${keys[i].what}` +
      `${keys[i].repeats ? ' (held: repeats like the phone\'s)' : ''}</td></tr>`);
    i = end;
  }
  rows.push('<tr><td><kbd>+</kbd> <kbd>−</kbd></td><td>zoom in, out</td></tr>');
  $('legend').tBodies[0].innerHTML = rows.join('');

  function ended() {
    status('The program has ended: reload the page to start it again.');
    page.ended = true;
  }

  // ---- start, then one frame at a time in real time ----
  setZoom(zoom);
  // ?clock=HH:MM:SS sets the time of day at start (as --clock does); ?time=virtual keeps the
  // phone's clock still, as in headless runs, so that screens are repeatable.
  const t = new Date();
  const given = (params.get('clock') ?? '').match(/^([01]\d|2[0-3]):([0-5]\d):([0-5]\d)$/);
  const [h, m, s] = given ? given.slice(1).map(Number)
                          : [t.getHours(), t.getMinutes(), t.getSeconds()];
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
    syncEditor();
    paint();
    persist();
    requestAnimationFrame(frameLoop);
  })();
}

main().catch((error) => {
  status(`The page failed: ${error.message}`, 'failed');
  console.error(error);
});
