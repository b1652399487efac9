// The page's saver and its store under node, on a small fake of the browser's IndexedDB: a
// change counts as saved only once its write is committed, a failed write is tried again until
// it is, changes made meanwhile end stored with their last bytes, and a removed file goes.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { Saver } from '../site/saver.js';
import { FileStore } from '../site/store.js';
import { FakeIndexedDB, FakeKeyRange } from './fake-indexeddb.mjs';

const LIST = 'BlackList.txt';
const QUOTA = 'Not saved: QuotaExceededError: The quota has been exceeded.';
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

// The program's files as the module's file system holds them, a saver over a FileStore on a
// fake IndexedDB, and what a reload of the page would read back.
async function fixture({ failWrites = 0 } = {}) {
  const idb = new FakeIndexedDB();
  globalThis.indexedDB = idb;
  globalThis.IDBKeyRange = FakeKeyRange;
  const store = await FileStore.open('pemblo');
  const files = new Map();
  const statuses = [];
  const timers = manualTimers();
  const readFiles = () => new Map([...files].map(([name, data]) => [name, data.slice()]));
  const saver = new Saver(store, readFiles, {
    stored: await store.load(), timers, status: (line, kind) => statuses.push(kind ? `${line} [${kind}]` : line),
  });
  idb.failWrites(failWrites);
  const reload = async () => new Map([...await (await FileStore.open('pemblo')).load()]
    .map(([name, data]) => [name, text(data)]));
  return { idb, files, saver, statuses, timers, reload };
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

test('a failed save is tried again on a timer that backs off, until it is committed', async () => {
  const { idb, files, saver, statuses, timers, reload } = await fixture({ failWrites: 2 });
  files.set(LIST, bytes('Ann 1'));
  saver.check();
  await until('a failure and a retry waiting', () => timers.waiting.size);
  assert.deepEqual(statuses, ['Saving… [busy]', `${QUOTA} [failed]`]);
  assert.equal(saver.pending, 1);
  assert.deepEqual(await reload(), new Map());

  assert.equal(timers.fire(), 1000);
  await until('the second failure', () => timers.waiting.size);
  assert.equal(timers.fire(), 2000);
  await until('the write committed', () => saver.pending === 0);
  assert.deepEqual(statuses, ['Saving… [busy]', `${QUOTA} [failed]`, `${QUOTA} [failed]`,
                              'Saved in this browser']);
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann 1']]));
  assert.equal(saver.saves, 1);
  assert.equal(idb.writes, 1);
  assert.equal(timers.waiting.size, 0, 'no retry once committed');
});

test('retries back off, doubling up to a minute, and go on while the store fails', async () => {
  const { files, saver, timers } = await fixture({ failWrites: Infinity });
  files.set(LIST, bytes('Ann 1'));
  saver.check();
  const delays = [];
  for (let i = 0; i < 9; ++i) {
    await until('a retry waiting', () => timers.waiting.size);
    delays.push(timers.fire());
  }
  assert.deepEqual(delays, [1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000]);
  assert.equal(saver.pending, 1);
});

test('a failed save is tried again at the next change, with its bytes, and the status says "Not saved" until then', async () => {
  const { files, saver, statuses, timers, reload } = await fixture({ failWrites: 1 });
  files.set(LIST, bytes('Ann 1'));
  saver.check();
  await until('a failure', () => timers.waiting.size);
  files.set(LIST, bytes('Ann 12'));
  saver.check();
  assert.equal(timers.waiting.size, 0, 'the change tries at once');
  await until('the write committed', () => saver.pending === 0);
  assert.deepEqual(statuses, ['Saving… [busy]', `${QUOTA} [failed]`, 'Saved in this browser']);
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann 12']]));
});

// Each line: writes that fail, writes committed; three changes, the last two while the first
// write is in flight.
for (const [failWrites, writes, why] of [[0, 2, 'the first write commits'],
                                         [1, 1, 'the first write fails: the retry takes all']]) {
  test(`changes made while a save is in flight end stored with the last bytes (${why})`, async () => {
    const { idb, files, saver, reload } = await fixture({ failWrites });
    for (const line of ['Ann 1', 'Ann 12', 'Ann 123']) {
      files.set(LIST, bytes(line));
      saver.check();
    }
    await until('all written', () => saver.pending === 0);
    assert.deepEqual(await reload(), new Map([[LIST, 'Ann 123']]));
    assert.equal(idb.writes, writes);
  });
}

test('a removed file is deleted from the store; files as stored give no write', async () => {
  const { idb, files, saver, statuses, reload } = await fixture();
  files.set(LIST, bytes('Ann 1')).set('Other.txt', bytes('x'));
  saver.check();
  await until('saved', () => saver.pending === 0);
  files.delete('Other.txt');
  saver.check();
  await until('deleted', () => saver.pending === 0);
  assert.deepEqual(await reload(), new Map([[LIST, 'Ann 1']]));

  // After a reload the saver starts from what the store holds: nothing to write.
  const again = new Saver(await FileStore.open('pemblo'), () => new Map(files),
                          { stored: await (await FileStore.open('pemblo')).load(), status: (line) => statuses.push(line) });
  const before = [idb.writes, statuses.length];
  again.check();
  for (let i = 0; i < 10; ++i) await turn();
  assert.deepEqual([idb.writes, statuses.length, again.pending], [...before, 0]);
});

test('without the browser\'s storage the page says so at each change and tries nothing', () => {
  const files = new Map([[LIST, bytes('Ann 1')]]);
  const statuses = [];
  const saver = new Saver(null, () => new Map(files), {
    noStorage: new Error('denied'), status: (line) => statuses.push(line),
    timers: { setTimeout: () => assert.fail('a retry'), clearTimeout() {} },
  });
  saver.check();
  saver.check();
  files.delete(LIST);
  saver.check();
  assert.deepEqual(statuses, Array(2).fill('Not saved: this browser gives the page no storage (Error: denied)'));
});
