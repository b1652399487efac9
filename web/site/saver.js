// The saver: keeps the program's files in the browser's storage. It holds apart what the store
// has (the files of the last committed write) and what is wanted (the files as last read): a
// change counts as saved only once its write is committed. A failed write stays pending and is
// tried again on the next change and on a timer that backs off, from a second up to a minute.
const FIRST_RETRY_MS = 1000, LAST_RETRY_MS = 60000;

const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

// What turns the files `from` into `to`: Map of name to bytes, or null for a file removed.
function changes(from, to) {
  const changed = new Map();
  for (const [name, bytes] of to) if (!sameBytes(bytes, from.get(name))) changed.set(name, bytes);
  for (const name of from.keys()) if (!to.has(name)) changed.set(name, null);
  return changed;
}

export class Saver {
  pending = 0;  // changes read and not yet committed
  saves = 0;    // writes committed

  #store; #readFiles; #status; #noStorage; #timers;
  #stored;  // Map of name to bytes: what the store holds
  #wanted;  // Map of name to bytes: the files as last read
  #writing = false;
  #retry = null;  // the timer of the next try after a failure
  #failures = 0;  // failed writes in a row
  #error = null;  // the last write's failure, until a write is committed

  // store: save(changes) resolves once the write is committed; null when the browser gives no
  // storage (noStorage says why). readFiles(): the files now, Map of name to bytes. stored:
  // what the store holds at the start. status(text, kind): what the page says.
  constructor(store, readFiles, { stored = new Map(), status = () => {}, noStorage = null,
                                  timers = globalThis } = {}) {
    this.#store = store;
    this.#readFiles = readFiles;
    this.#status = status;
    this.#noStorage = noStorage;
    this.#timers = timers;
    this.#stored = this.#wanted = stored;
  }

  // Reads the files and writes what changed; the page calls it after every input and frame.
  check() {
    const now = this.#readFiles();
    if (!changes(this.#wanted, now).size) return;
    this.#wanted = now;
    if (!this.#store)
      return this.#status(`Not saved: this browser gives the page no storage (${this.#noStorage})`, 'failed');
    this.pending++;
    if (!this.#error) this.#status('Saving…', 'busy');
    this.#write();
  }

  // One write at a time: the write in flight looks again for changes when it ends.
  async #write() {
    if (this.#writing) return;
    this.#timers.clearTimeout(this.#retry);
    this.#retry = null;
    const target = this.#wanted, changed = changes(this.#stored, target);
    if (!changed.size) return this.#allStored();
    this.#writing = true;
    try {
      await this.#store.save(changed);
    } catch (error) {
      this.#writing = false;
      return this.#failed(error, target);
    }
    this.#writing = false;
    this.#stored = target;
    this.saves++;
    this.#failures = 0;
    this.#error = null;
    if (this.#wanted !== target) return this.#write();
    this.#allStored();
  }

  #allStored() {
    this.pending = 0;
    this.#status('Saved in this browser');
  }

  #failed(error, target) {
    this.#failures++;
    this.#error = error;
    this.#status(`Not saved: ${error}`, 'failed');
    if (this.#wanted !== target) return this.#write();  // changed meanwhile: try the new files now
    const delay = Math.min(FIRST_RETRY_MS * 2 ** (this.#failures - 1), LAST_RETRY_MS);
    this.#retry = this.#timers.setTimeout(() => {
      this.#retry = null;
      this.#write();
    }, delay);
  }
}
