// The saver: the program's files, one copy for every tab of this browser, kept in its storage.
//
// Every input that reaches the program (a key, the editor's answer, a start) is one
// read-modify-write under a lock that all tabs take (the Web Locks API), as the native platform
// makes a program's event one change under a lock on the list's folder: the stored files are
// read, and when another tab changed them they replace this tab's copy before the program acts,
// so that the program applies its own rules to the list as stored (a change to a record that
// is no longer where the screen showed it is refused, and nothing is written); what the input
// changed is written before the lock is let go. The other tabs hear of the write and take the
// stored files at once (refresh()), and their program repaints.
//
// A change counts as saved only once its write is committed. A failed write stays pending and
// is tried again at the next input and on a timer that backs off, from a second up to a minute;
// a pending change that another tab's write overtook is dropped, saying so. Stored data the
// page cannot use (anything but bytes) is kept as found, and nothing is written over it until
// the user replaces the files (replace()).
const FIRST_RETRY_MS = 1000, LAST_RETRY_MS = 60000;

const bytesOf = (value) => value instanceof ArrayBuffer ? new Uint8Array(value)
  : ArrayBuffer.isView(value) ? new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
  : null;

// Whether two stored values are the same: bytes by their bytes, anything else by its form.
function same(a, b) {
  const x = bytesOf(a), y = bytesOf(b);
  if (x || y) return !!x && !!y && a.constructor === b.constructor && x.length === y.length &&
    x.every((v, i) => v === y[i]);
  try {
    return Object.is(a, b) || (typeof a === typeof b && JSON.stringify(a) === JSON.stringify(b));
  } catch {
    return false;
  }
}

// What turns the files `from` into `to`: Map of name to bytes, or null for a file removed.
export function changes(from, to) {
  const changed = new Map();
  for (const [name, bytes] of to) if (!from.has(name) || !same(bytes, from.get(name))) changed.set(name, bytes);
  for (const name of from.keys()) if (!to.has(name)) changed.set(name, null);
  return changed;
}

export class Saver {
  pending = 0;   // inputs whose change is not stored yet
  saves = 0;     // writes committed
  found = null;  // Map of name to a stored value the page cannot use, while the store holds it

  #store; #files; #lock; #status; #announce; #repaint; #noStorage; #timers;
  #known = new Map();   // the files as this tab last read them from the store or wrote them
  #wanted = new Map();  // the files as last read from the program (each change is told once)
  #waiting = [];  // inputs asked and not yet run out: { act, resolve, reject }
  #retry = null;  // the timer of the next try after a failure
  #failures = 0;  // failed writes in a row
  #error = null;  // the last write's failure, until a write is committed

  // store: load() and save(changes) (see store.js), or null when the browser gives no storage
  // (noStorage says why). files: the program's files, read() and write(files). lock(task):
  // runs task with the lock that all tabs share. announce(): tells the other tabs of a write.
  // repaint(): the program shows its files again. status(text, kind): what the page says.
  constructor(store, files, { lock = (task) => task(), status = () => {}, announce = () => {},
                              repaint = () => {}, noStorage = null, timers = globalThis } = {}) {
    this.#store = store;
    this.#files = files;
    this.#lock = lock;
    this.#status = status;
    this.#announce = announce;
    this.#repaint = repaint;
    this.#noStorage = noStorage;
    this.#timers = timers;
  }

  // Takes what the store holds (Map of name to the stored value) as this tab's files: bytes go
  // to the program, anything else stays aside in `found`.
  adopt(stored) {
    const usable = new Map(), found = new Map();
    for (const [name, value] of stored) (value instanceof Uint8Array ? usable : found).set(name, value);
    this.found = found.size ? found : null;
    this.#files.write(usable);
    this.#known = stored;
    this.#wanted = usable;
    this.#settled();
  }

  // Runs act(), which hands the program an input, as one read-modify-write of the stored
  // files. Resolves once its change is stored or known not to be.
  input(act) {
    return new Promise((resolve, reject) => {
      this.#waiting.push({ act, resolve, reject });
      if (this.#waiting.length > 1) return;  // the inputs running take it in turn
      this.#locked(() => this.#inputs()).catch((error) => {
        for (const input of this.#waiting.splice(0)) input.reject(error);
      });
    });
  }

  // Runs task() after the inputs asked before it, without the store: an input that changes no
  // file (a key let go) but must not overtake one that may.
  later(task) {
    return this.#waiting.length ? this.input(task) : new Promise((resolve) => resolve(task()));
  }

  // Another tab stored a change: its files become this tab's, and the program repaints.
  refresh() {
    return this.#locked(async () => {
      const changed = await this.#catchUp().catch((error) => {
        this.#status(`The list changed in another tab and cannot be read: ${error}`, 'failed');
        return false;
      });
      if (!changed) return;
      this.#repaint();
      this.#status('The list was changed in another tab: it shows as stored');
    });
  }

  // After a frame: a change the program made outside an input (a held key's repeat) is
  // written as an input's is.
  check() {
    if (!this.#waiting.length && changes(this.#wanted, this.#files.read()).size) this.#again();
  }

  // Replaces the stored files by `files` (Map of name to bytes: a list file the user opened,
  // or none for a fresh list), then runs act() (the program started again) as an input.
  // Rejects, with nothing replaced, when the store cannot take them.
  replace(files, act) {
    return this.#locked(async () => {
      if (this.#store) {
        await this.#store.save(changes(await this.#store.load(), files));
        this.#announce();
      }
      this.adopt(files);
      act();
      await this.#commit();
    });
  }

  // The inputs waiting, and those asked while they run, under one hold of the lock: the store
  // is read once (no other tab writes while it is held), and each input's change is written
  // before the next input. Inputs asked while the lock is awaited so cost one wait, not one each.
  async #inputs() {
    // A store that cannot be read leaves the program acting on this tab's files, and its
    // change is not written over a store of unknown content: it waits as a failed write.
    const unread = await this.#catchUp().then(() => null, (error) => error);
    for (let input; (input = this.#waiting[0]);) {
      try {
        input.act();
        await this.#commit(unread);
        input.resolve();
      } catch (error) {
        input.reject(error);
      }
      this.#waiting.shift();
    }
  }

  // Runs task with the lock all tabs share: it orders this tab's tasks too.
  #locked(task) {
    return this.#store ? this.#lock(task) : task();
  }

  // Reads the store: when another tab changed it, the stored files replace this tab's (a change
  // of this tab not stored yet is dropped, saying so). True then.
  async #catchUp() {
    if (!this.#store) return false;
    const stored = await this.#store.load();
    if (changes(this.#known, stored).size === 0) return false;
    if (!this.found && changes(this.#known, this.#files.read()).size)
      this.#status('Not saved: another tab changed the list first; this tab shows it as stored', 'failed');
    this.adopt(stored);
    return true;
  }

  // Writes what the program changed since the store was read (unless it could not be read).
  async #commit(unread = null) {
    const now = this.#files.read();
    const told = changes(this.#wanted, now).size === 0;  // nothing new since the last try
    this.#wanted = now;
    if (!this.#store) {
      if (!told) this.#status(`Not saved: this browser gives the page no storage (${this.#noStorage})`, 'failed');
      return;
    }
    const changed = changes(this.#known, now);
    if (!changed.size) return this.#settled();
    if (this.found) {
      if (!told) this.#status(`Not saved: the stored ${[...this.found.keys()].join(', ')} stays as found ` +
                              'until a fresh list is started or a list file opened', 'failed');
      return;
    }
    if (!told) this.pending++;
    if (!this.#error) this.#status('Saving…', 'busy');
    this.#timers.clearTimeout(this.#retry);
    this.#retry = null;
    try {
      if (unread) throw unread;
      await this.#store.save(changed);
    } catch (error) {
      return this.#failed(error);
    }
    this.#known = now;
    this.saves++;
    this.#settled();
    this.#status('Saved in this browser');
    this.#announce();
  }

  #settled() {
    this.pending = 0;
    this.#failures = 0;
    this.#error = null;
    this.#timers.clearTimeout(this.#retry);
    this.#retry = null;
  }

  #failed(error) {
    this.#failures++;
    this.#error = error;
    this.#status(`Not saved: ${error}`, 'failed');
    const delay = Math.min(FIRST_RETRY_MS * 2 ** (this.#failures - 1), LAST_RETRY_MS);
    this.#retry = this.#timers.setTimeout(() => {
      this.#retry = null;
      this.#again();
    }, delay);
  }

  // Writes what the program changed, as an input that hands it nothing.
  #again() {
    this.input(() => {}).catch((error) => this.#status(`Not saved: ${error}`, 'failed'));
  }
}
