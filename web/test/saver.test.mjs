// The page's saver and its store under node, on a small fake of the browser's IndexedDB, with
// tabs that share one store and one lock as a browser's do: every input acts on the files as
// stored, so that two tabs lose nothing; a tab hears of another's write and repaints; a change
// counts as saved only once its write is committed, a failed write is tried again until it is
// (or dropped, saying so, when another tab's write overtook it); stored data that is not a
// file is kept as found until the user replaces it.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { Saver } from '../site/saver.js';
import { FileStore } from '../site/store.js';
import { FakeIndexedDB, FakeKeyRange } from './fake-indexeddb.mjs';

const LIST = 'BlackList.txt';
const QUOTA = 'Not saved: QuotaExceededError: The quota has been exceeded.';
const OVERTAKEN = 'Not saved: another tab changed the list first; this tab shows it as stored [failed]';
const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

// Timers that run when the test says: one retry waits at a time.
function manualTimers() {
  const waiting = new Map();
  let next = 1;
  return {
    waiting,
    setTimeout: (run, ms) => (waiting.set(next, { run, ms }), next++),
    clearTimeout: (id) => waiting.delete(id),
    // Runs the one waiting timer; gives its delay.
    fire() {
      assert.equal(waiting.size, 1, 'one retry waits');
      const [[id, { run, ms }]] = waiting;
      waiting.delete(id);
      run();
      return ms;
    },
  };
}

// One lock for the tabs of a browser: each task runs alone, in the order asked.
function browserLock() {
  let held = Promise.resolve();
  return (task) => {
    const run = held.then(task);
    held = run.catch(() => {});
    return run;
  };
}

// A browser with its store (a fake IndexedDB) and lock. Each tab has the program's files as its
// module holds them, a saver, what it said and how often it repainted; `announced: false`
// keeps the tabs from hearing of each other's writes.
async function browser({ announced = true } = {}) {
  const idb = new FakeIndexedDB();
  globalThis.indexedDB = idb;
  globalThis.IDBKeyRange = FakeKeyRange;
  const lock = browserLock(), tabs = [];
  const reload = async () => new Map([...await (await FileStore.open('pemblo')).load()]
    .map(([name, data]) => [name, data instanceof Uint8Array ? text(data) : data]));
  async function openTab() {
    const store = await FileStore.open('pemblo');
    const files = new Map();
    const tab = { files, statuses: [], repaints: 0, timers: manualTimers() };
    tab.saver = new Saver(store, {
      read: () => new Map([...files].map(([name, data]) => [name, data.slice()])),
      write: (given) => {
        files.clear();
        for (const [name, data] of given) files.set(name, data.slice());
      },
    }, {
      lock, timers: tab.timers,
      status: (line, kind) => tab.statuses.push(kind ? `${line} [${kind}]` : line),
      announce: () => announced && tabs.filter((other) => other !== tab).forEach((other) => other.saver.refresh()),
      repaint: () => tab.repaints++,
    });
    tab.saver.adopt(await store.load());
    // The list as the program holds it, and the program appending a record to it.
    tab.list = () => (files.has(LIST) ? text(files.get(LIST)) : null);
    tab.append = (record) => tab.saver.input(() => {
      files.set(LIST, bytes(tab.list() === null ? record : `${tab.list()}\r\n${record}`));
    });
    tabs.push(tab);
    return tab;
  }
  return { idb, openTab, reload };
}

const turn = () => new Promise((resolve) => setImmediate(resolve));

// Lets the store's transactions run until `done()` holds.
async function until(what, done) {
  for (let i = 0; i < 100; ++i) {
    if (done()) return;
    await turn();
  }
  assert.fail(`never: ${what}`);
}

for (const announced of [true, false]) {
  test(`two tabs appending in turn lose no record: each input acts on the list as stored (${announced ? '' : 'not '}announced)`, async () => {
    const { openTab, reload } = await browser({ announced });
    const a = await openTab(), b = await openTab();
    await a.append('Ann');
    await b.append('Bob');
    await a.append('Cid');
    assert.deepEqual(await reload(), new Map([[LIST, 'Ann\r\nBob\r\nCid']]));
    for (const tab of [a, b]) await tab.saver.refresh();
    assert.equal(a.list(), 'Ann\r\nBob\r\nCid');
    assert.equal(b.list(), 'Ann\r\nBob\r\nCid');
    assert.deepEqual(a.statuses.slice(-2), ['Saving… [busy]', 'Saved in this browser']);
  });
}

test('inputs asked at once run in turn, a tab\'s under one hold of the lock, on each other\'s files; a key let go waits for its press', async () => {
  const { openTab, reload } = await browser({ announced: false });
  const a = await openTab(), b = await openTab();
  const up = [];
  await Promise.all(['1', '2', '3'].flatMap((n) => [
    a.append(`a${n}`), a.saver.later(() => up.push(a.list())), b.append(`b${n}`)]));
  assert.equal((await reload()).get(LIST), 'a1\r\na2\r\na3\r\nb1\r\nb2\r\nb3');
  assert.deepEqual(up, ['a1', 'a1\r\na2', 'a1\r\na2\r\na3']);
  await Promise.all([b.append('b4'), a.append('a4')]);
  assert.equal((await reload()).get(LIST), 'a1\r\na2\r\na3\r\nb1\r\nb2\r\nb3\r\nb4\r\na4');
});

test('a tab hears of another\'s write: it takes the stored files and repaints, once', async () => {
  const { openTab } = await browser();
  const a = await openTab(), b = await openTab();
  await a.append('Ann');
  await until('b repainted', () => b.repaints === 1);
  assert.equal(b.list(), 'Ann');
  assert.equal(b.statuses.at(-1), 'The list was changed in another tab: it shows as stored');
  await b.saver.refresh();  // the store as b has it: nothing to take
  assert.equal(b.repaints, 1);
  assert.equal(a.repaints, 0, 'the writer does not hear itself');
});

test('a failed save is tried again on a timer that backs off, until it is committed', async () => {
  const { idb, openTab, reload } = await browser();
  const a = await openTab();
  idb.failWrites(2);
  await a.append('Ann 1');
  assert.deepEqual(a.statuses, ['Saving… [busy]', `${QUOTA} [failed]`]);
  assert.equal(a.saver.pending, 1);
  assert.deepEqual(await reload(), new Map());

  assert.equal(a.timers.fire(), 1000);
  await until('the second failure', () => a.timers.waiting.size);
  assert.equal(a.timers.fire(), 2000);
  await until('the write committed', () => a.saver.pending === 0);
  assert.deepEqual(a.statuses, ['Saving… [busy]', `${QUOTA} [failed]`, `${QUOTA} [failed]`,
                                'Saved in this browser']);
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann 1']]));
  assert.equal(a.saver.saves, 1);
  assert.equal(idb.writes, 1);
  assert.equal(a.timers.waiting.size, 0, 'no retry once committed');
});

test('retries back off, doubling up to a minute, and go on while the store fails', async () => {
  const { idb, openTab } = await browser();
  const a = await openTab();
  idb.failWrites(Infinity);
  await a.append('Ann 1');
  const delays = [];
  for (let i = 0; i < 9; ++i) {
    await until('a retry waiting', () => a.timers.waiting.size);
    delays.push(a.timers.fire());
  }
  assert.deepEqual(delays, [1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000]);
  assert.equal(a.saver.pending, 1);
});

test('a failed save is tried again at the next input, with its bytes, and the status says "Not saved" until then', async () => {
  const { idb, openTab, reload } = await browser();
  const a = await openTab();
  idb.failWrites(1);
  await a.append('Ann');
  await a.append('Bob');
  assert.equal(a.timers.waiting.size, 0, 'the input tried at once');
  assert.deepEqual(a.statuses, ['Saving… [busy]', `${QUOTA} [failed]`, 'Saved in this browser']);
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann\r\nBob']]));
});

test('a change whose save failed, overtaken by another tab\'s write, is dropped, saying so', async () => {
  const { idb, openTab, reload } = await browser({ announced: false });
  const a = await openTab(), b = await openTab();
  idb.failWrites(1);
  await a.append('Ann');
  await b.append('Bob');
  a.timers.fire();
  await until('a took the stored list', () => a.list() === 'Bob');
  assert.equal(a.statuses.at(-1), OVERTAKEN);
  assert.equal(a.saver.pending, 0);
  assert.deepEqual(await reload(), new Map([[LIST, 'Bob']]));
});

// What the store may hold that the page never wrote: kept as found, never written over, until
// the user starts a fresh list.
for (const found of [42, { a: 1 }, new ArrayBuffer(3), 'text']) {
  test(`stored ${found.constructor.name} in place of a file: kept until a fresh list is started`, async () => {
    const { openTab, reload } = await browser();
    await (await FileStore.open('pemblo')).save(new Map([[LIST, found]]));
    const a = await openTab();
    assert.deepEqual(a.saver.found, new Map([[LIST, found]]));
    assert.equal(a.list(), null, 'the program gets no list file');
    await a.append('Ann');
    assert.match(a.statuses.at(-1), /^Not saved: the stored BlackList.txt stays as found/);
    assert.deepEqual(await reload(), new Map([[LIST, found]]));

    await a.saver.replace(new Map(), () => a.files.set(LIST, bytes('+80501234567 info')));
    assert.equal(a.saver.found, null);
    assert.deepEqual(await reload(), new Map([[LIST, '+80501234567 info']]));
  });
}

test('a replaced list takes the place of every stored file, and the other tabs take it', async () => {
  const { openTab, reload } = await browser();
  const a = await openTab(), b = await openTab();
  await a.append('Ann');
  a.files.set('Other.txt', bytes('x'));
  await a.saver.input(() => {});
  let started = 0;
  await a.saver.replace(new Map([[LIST, bytes('Opened\r\n')]]), () => started++);
  assert.equal(started, 1);
  assert.deepEqual(await reload(), new Map([[LIST, 'Opened\r\n']]));
  await until('b took it', () => b.list() === 'Opened\r\n' && !b.files.has('Other.txt'));
});

test('a removed file is deleted from the store; files as stored give no write', async () => {
  const { idb, openTab, reload } = await browser();
  const a = await openTab();
  await a.saver.input(() => a.files.set(LIST, bytes('Ann 1')).set('Other.txt', bytes('x')));
  await a.saver.input(() => a.files.delete('Other.txt'));
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann 1']]));

  // After a reload the saver starts from what the store holds: nothing to write.
  const again = await openTab();
  const before = [idb.writes, again.statuses.length];
  again.saver.check();
  await again.saver.input(() => {});
  assert.deepEqual([idb.writes, again.statuses.length, again.saver.pending], [...before, 0]);
});

test('without the browser\'s storage the page says so at each change and tries nothing', async () => {
  const files = new Map([[LIST, bytes('Ann 1')]]);
  const statuses = [];
  const saver = new Saver(null, { read: () => new Map(files), write() {} }, {
    noStorage: new Error('denied'), status: (line) => statuses.push(line),
    lock: () => assert.fail('a lock'),
    timers: { setTimeout: () => assert.fail('a retry'), clearTimeout() {} },
  });
  await saver.input(() => {});
  await saver.input(() => {});
  await saver.input(() => files.delete(LIST));
  assert.deepEqual(statuses, Array(2).fill('Not saved: this browser gives the page no storage (Error: denied)'));
});
