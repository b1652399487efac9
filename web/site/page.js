// The page: one program of the phone in a canvas, driven by the keyboard, the on-screen keypad
// and a text field for the character editor. The list editor's file is kept in the browser's
// storage, one list for all its tabs (saver.js), and can be downloaded and opened. The module
// (PROGRAM.js/.wasm, from web/page.cpp) does the phone; the page moves events in and pixels
// out. window.phonePage exposes the state the browser tests read.
import { buildKeypad, listenToKeyboard } from './controls.js';
import { EditorField } from './editor.js';
import { showHeader } from './header.js';
import { KeyTable } from './keys.js';
import { legendRows } from './legend.js';
import { offerListFile } from './listcontrols.js';
import { loadProgram } from './load.js';
import { Log } from './log.js';
import { Notices } from './notices.js';
import { readParameters } from './params.js';
import { Run } from './run.js';
import { Saver } from './saver.js';
import { Screen } from './screen.js';
import { Ticker } from './ticker.js';

// What each program needs of the page: the editor's font and a store for its list file (the
// calculator has neither).
const PROGRAMS = { kav: { font: false, list: null }, pemblo: { font: true, list: 'BlackList.txt' } };

const $ = (id) => document.getElementById(id);
// Lets the browser handle what waits (input, painting) before the page goes on: the start's
// steps are tasks of their own, each short, so that a phone's browser stays responsive.
const nextTask = () => new Promise((resolve) => setTimeout(resolve));

let saver = null, screen = null, log = null, run = null, notices = null;
const page = (window.phonePage = {
  started: false,  // the program's first screen is shown
  ready: false,    // and inputs reach it (the list editor: its editor's font is in)
  problems: [],
  get ended() { return notices?.ended ?? false; },
  get keyTimes() { return run?.keyTimes ?? []; },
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

// After its first visit the page works offline: the service worker keeps this build's files.
function keepForOffline() {
  navigator.serviceWorker?.register('sw.js')
    .catch((error) => console.warn(`The page will not work offline: ${error.message}`));
}

// Nothing started: no keys to list (the key table comes with a program), no list file.
function notStarted(problems) {
  page.problems = problems;
  for (const part of [$('legend'), document.querySelector('#help h2'), $('list')]) part.hidden = true;
  status(`Not started: ${problems.join('; ')}`, 'failed');
}

// One list for every tab: a lock and a channel of the program's own.
function listSaver(program, { store, storeError, stored }, files, repaint) {
  const shared = `phone-sim/${program}`;
  const channel = self.BroadcastChannel ? new BroadcastChannel(shared) : null;
  const saver = new Saver(store, files, {
    status, noStorage: storeError,
    lock: (task) => (navigator.locks ? navigator.locks.request(shared, task) : task()),
    announce: () => channel?.postMessage('stored'),
    repaint,
  });
  if (channel) channel.onmessage = () => saver.refresh();
  saver.adopt(stored);
  return saver;
}

async function main() {
  const { values, problems } = readParameters(location.search);
  showHeader(values, { links: { kav: $('app-kav'), pemblo: $('app-pemblo') }, language: $('lang') });
  if (problems.length) return notStarted(problems);
  const { app: program, lang, clock, time } = values;
  const { font, list } = PROGRAMS[program];
  const loaded = await loadProgram(program, { font, keep: !!list });
  await nextTask();
  run = new Run(loaded.M, loaded.newModule, { program, lang, clock, realTime: time === 'real' },
                { status, failed, ready: loaded.fontIn });
  const { M, files } = run;
  const keys = new KeyTable(M);
  const canvas = $('screen');
  screen = new Screen(M, canvas);
  log = new Log(M, { count: $('log-count'), list: $('log-lines'), status });
  saver = listSaver(program, loaded, files, () => (M._phone_repaint(), follow()));
  notices = new Notices({ ended: $('ended'), endedKey: $('ended-key'), found: $('found'), foundText: $('found-text') },
                        { status, restartKey: keys.commands.get('restart')?.keys[0].name });
  const editor = new EditorField(M, { field: $('text'), entry: $('entry'), screen, canvas,
                                      answer: (ok) => run.answer(ok) });
  const ticker = new Ticker(M, { frame: () => run.frame(), nextBlink: () => screen.nextBlink() });
  // After every start, input and frame: the editor's field, the screen, the log, the files, the
  // notes and the next frame follow the phone.
  function follow({ restarted = false } = {}) {
    if (restarted) log.restarted();
    editor.sync();
    screen.paint();
    log.follow();
    saver.check();
    notices.follow(!!M._phone_running(), saver.found);
    ticker.schedule();
  }
  run.connect(saver, follow);

  listenToKeyboard(keys, { editor, screen, phone: run });
  buildKeypad($('keypad'), keys, { editor, phone: run });
  $('zoom-in').onclick = () => screen.setZoom(screen.zoom + 1);
  $('zoom-out').onclick = () => screen.setZoom(screen.zoom - 1);
  $('start-again').onclick = () => run.restart();
  $('legend').tBodies[0].innerHTML = legendRows(keys.keys, keys.commands.get('restart'));
  if (list) {
    offerListFile(list, { download: $('download'), open: $('open'), chooser: $('open-file'), fresh: $('fresh') },
                  { store: loaded.store, files, status, startAgain: (replacing) => run.startAgain(replacing) });
  }

  // Start; from then on a frame whenever something is due (ticker.js).
  await nextTask();
  let started = false;
  await saver.input(() => (started = run.start()));
  if (!started) return;
  await nextTask();
  canvas.focus();
  if (!saver.found) status(list && loaded.stored.has(list) ? 'Ready: the list was read from this browser' : 'Ready');
  page.started = true;
  page.firstScreen = performance.now();
  keepForOffline();  // once the program runs: its fetches wait for nothing of the page's
  const fontError = await loaded.fontIn;
  if (fontError) status(`The editor's font did not load (${fontError.message}): its characters show as boxes`, 'failed');
  page.ready = true;
}

main().catch(failed);
