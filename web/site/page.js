// The page: one program of the phone in a canvas, driven by the keyboard, the on-screen keypad
// and a text field for the character editor. The list editor's file is kept in the browser's
// storage, one list for all its tabs (saver.js), and can be downloaded and opened. The module
// (PROGRAM.js/.wasm, from web/page.cpp) does the phone; the page moves events in and pixels
// out. window.phonePage exposes the state the browser tests read.
import { buildKeypad, listenToKeyboard } from './controls.js';
import { EditorField } from './editor.js';
import { KeyTable } from './keys.js';
import { legendRows } from './legend.js';
import { describe, download, readListFile } from './listfile.js';
import { loadProgram, moduleFiles } from './load.js';
import { Log } from './log.js';
import { readParameters } from './params.js';
import { Saver } from './saver.js';
import { Screen } from './screen.js';

// What each program needs of the page: the editor's font and a store for its list file (the
// calculator has neither).
const PROGRAMS = { kav: { font: false, list: null }, pemblo: { font: true, list: 'BlackList.txt' } };

const $ = (id) => document.getElementById(id);
const now = () => performance.now();

let saver = null, screen = null, log = null;
const page = (window.phonePage = {
  ready: false, started: false, ended: false, problems: [], keyTimes: [],
  get pending() { return saver?.pending ?? 0; },  // changes not yet saved
  get saves() { return saver?.saves ?? 0; },
  get backlight() { return screen?.backlight; },
  get log() { return log?.lines ?? []; },
});

function status(text, kind = '') {
  $('status').textContent = text;
  $('status').className = kind;
}

function failed(error) {
  status(`The page failed: ${error.message}`, 'failed');
  console.error(error);
}

function showHeader({ app, lang }) {
  if (app) $(`app-${app}`).setAttribute('aria-current', 'page');
  $('lang').value = lang ?? 'en';
  $('lang').onchange = () => {
    const params = new URLSearchParams(location.search);
    params.set('lang', $('lang').value);
    location.search = params.toString();
  };
}

// After its first visit the page works offline: the service worker keeps this build's files.
function keepForOffline() {
  navigator.serviceWorker?.register('sw.js')
    .catch((error) => console.warn(`The page will not work offline: ${error.message}`));
}

async function main() {
  const { values, problems } = readParameters(location.search);
  showHeader(values);
  if (problems.length) {
    page.problems = problems;
    // Nothing started: no keys to list (the key table comes with a program).
    document.getElementById('legend').hidden = true;
    document.querySelector('#help h2').hidden = true;
    return status(`Not started: ${problems.join('; ')}`, 'failed');
  }
  const { app: program, lang, clock, time, zoom } = values;
  const { font, list } = PROGRAMS[program];
  const { M: first, newModule, store, storeError, stored } = await loadProgram(program, { font, keep: !!list });
  // Each run of the program is a fresh instance of its module: the programs are linked into it,
  // so only a new instance starts one with the state it has at load, as the window's new
  // process image does. M stands for the instance of the run.
  let run = first;
  const M = new Proxy({}, { get: (_, name) => run[name] });
  const files = moduleFiles(M);
  const keys = new KeyTable(M);
  const canvas = $('screen');
  screen = new Screen(M, canvas, $('zoom'), zoom);
  log = new Log(M, { count: $('log-count'), list: $('log-lines'), status });

  // One list for every tab: a lock and a channel of the program's own.
  const shared = `phone-sim/${program}`;
  const channel = self.BroadcastChannel ? new BroadcastChannel(shared) : null;
  saver = new Saver(store, files, {
    status, noStorage: storeError,
    lock: (task) => (navigator.locks ? navigator.locks.request(shared, task) : task()),
    announce: () => channel?.postMessage('stored'),
    repaint: () => (M._phone_repaint(), follow()),
  });
  if (channel) channel.onmessage = () => saver.refresh();
  saver.adopt(stored);

  // After every input and frame: the editor's field, the screen, the log, the files and the
  // end of the program follow the phone.
  let foundShown = null;
  function follow() {
    editor.sync();
    screen.paint();
    log.follow();
    saver.check();
    if (!M._phone_running() !== page.ended) showEnded(!page.ended);
    if (saver.found !== foundShown) showFound((foundShown = saver.found));
  }
  const restartKey = keys.commands.get('restart')?.keys[0].name;
  if (restartKey) $('ended-key').innerHTML = `or <kbd>${restartKey}</kbd>`;
  function showEnded(ended) {
    page.ended = ended;
    $('ended').hidden = !ended;
    status(ended ? `The program has ended: "Start again"${restartKey ? ` or ${restartKey}` : ''} starts it again`
      : 'Started again');
  }
  function showFound(found) {
    $('found').hidden = !found;
    if (found) $('found-text').textContent = `This browser's storage holds ${[...found]
      .map(([name, value]) => `${name} as ${describe(value)}`).join(', ')}, which the page cannot use as ` +
      'a file. It stays as found: "Download BlackList.txt" saves it as it is, "Start a fresh list" replaces it.';
  }
  function start() {
    const t = new Date();
    const [h, m, s] = clock ?? [t.getHours(), t.getMinutes(), t.getSeconds()];
    if (!M.ccall('phone_start', 'number', ['string', 'number', 'number', 'number', 'number', 'number'],
                 [lang, h, m, s, time === 'real' ? 1 : 0, now()]))
      return status(`Cannot start ${program}: ${M.UTF8ToString(M._phone_error())}`, 'failed'), false;
    log.restarted();
    follow();
    return true;
  }
  // The program started afresh, in a new instance of the module, on the files as stored (or on
  // the files `replacing` them).
  let restarting = false;
  async function startAgain(replacing = null) {
    if (restarting) throw new Error('the program is being started again');
    restarting = true;
    try {
      const fresh = await newModule();
      const act = () => {
        const held = files.read();
        run = fresh;
        files.write(held);
        start();
      };
      await (replacing ? saver.replace(replacing, act) : saver.input(act));
    } finally {
      restarting = false;
    }
  }

  // Every input reaches the program through the saver: one read-modify-write of the stored
  // files, in the order given.
  const input = (act) => saver.input(act).catch(failed);
  const phone = {
    keyDown(code) {
      const start = now();
      input(() => {
        M._phone_key_down(code, now());
        follow();
        page.keyTimes.push(now() - start);
      });
    },
    keyUp: (code) => saver.later(() => M._phone_key_up(code)).catch(failed),
    answer: (ok) => input(() => {
      if (ok) M._phone_editor_ok();
      else M._phone_editor_back();
      follow();
    }),
    // Once the program has ended: starts it afresh. False while it runs.
    restart() {
      if (!page.ended || restarting) return false;
      startAgain().catch(failed);
      return true;
    },
  };
  const editor = new EditorField(M, { field: $('text'), entry: $('entry'), screen, canvas, answer: phone.answer });
  listenToKeyboard(keys, { editor, screen, phone });
  buildKeypad($('keypad'), keys, { editor, phone });
  $('zoom-in').onclick = () => screen.setZoom(screen.zoom + 1);
  $('zoom-out').onclick = () => screen.setZoom(screen.zoom - 1);
  $('start-again').onclick = () => phone.restart();
  $('legend').tBodies[0].innerHTML = legendRows(keys.keys, keys.commands.get('restart'));
  if (list) offerListFile(list);

  // Start, then one frame at a time in real time (?time=virtual keeps the phone's clock still).
  screen.setZoom(screen.zoom);
  let started = false;
  await saver.input(() => (started = start()));
  if (!started) return;
  canvas.focus();
  if (!saver.found) status(list && stored.has(list) ? 'Ready: the list was read from this browser' : 'Ready');
  page.started = page.ready = true;
  page.firstScreen = now();
  keepForOffline();  // once the program runs: its fetches wait for nothing of the page's
  (function frameLoop() {
    if (M._phone_running()) {
      M._phone_tick(now());
      follow();
    }
    requestAnimationFrame(frameLoop);
  })();

  // The list file in and out: the download saves what the store holds (this tab's file without
  // a store); an opened file, or a fresh list, replaces the stored list and starts the program
  // again on it.
  function offerListFile(name) {
    $('list').hidden = false;
    $('download').onclick = async () => {
      try {
        const held = store ? await store.load() : files.read();
        if (!held.has(name)) return status(`Nothing to download: this browser holds no ${name}`, 'failed');
        download(name, held.get(name));
      } catch (error) {
        status(`Cannot download ${name}: ${error}`, 'failed');
      }
    };
    const chooser = $('open-file');
    $('open').onclick = () => chooser.click();
    chooser.onchange = async () => {
      const [file] = chooser.files;
      chooser.value = '';
      if (!file) return;
      const { bytes, note, refused } = await readListFile(file);
      if (refused) return status(`Not opened: ${refused}`, 'failed');
      replace(new Map([[name, bytes]]), `Opened ${note}`, `Not opened: ${file.name} cannot be stored`);
    };
    $('fresh').onclick = () => replace(new Map(), 'A fresh list was started', 'No fresh list');
  }
  function replace(files, done, refused) {
    startAgain(files).then(() => status(done), (error) => status(`${refused}: ${error}`, 'failed'));
  }
}

main().catch(failed);
