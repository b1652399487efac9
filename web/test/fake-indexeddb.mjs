// A small IndexedDB for node with only what the page's FileStore uses: open with an upgrade,
// object stores, reads by key range, put and delete. A transaction runs its requests and
// commits on a later turn of the event loop, as a browser's does; failWrites(n) makes the next
// n read-write transactions abort, as a full disk or a quota does.
export class FakeIndexedDB {
  writes = 0;  // read-write transactions committed
  #databases = new Map();  // name to Map of object store name to Map of key to value
  #failures = 0;

  failWrites(n) {
    this.#failures = n;
  }

  open(name) {
    const req = {};
    setImmediate(() => {
      const fresh = !this.#databases.has(name);
      if (fresh) this.#databases.set(name, new Map());
      const stores = this.#databases.get(name);
      req.result = {
        createObjectStore: (storeName) => stores.set(storeName, new Map()),
        transaction: (storeName, mode) => this.#transaction(stores.get(storeName), mode),
      };
      if (fresh) req.onupgradeneeded?.();
      req.onsuccess?.();
    });
    return req;
  }

  #transaction(data, mode) {
    const reads = [], writes = [];
    const read = (get) => {
      const req = {};
      reads.push(() => ((req.result = get()), req.onsuccess?.()));
      return req;
    };
    const keys = (range) => [...data.keys()].filter((key) => range.includes(key)).sort();
    const store = {
      getAllKeys: (range) => read(() => keys(range)),
      getAll: (range) => read(() => keys(range).map((key) => structuredClone(data.get(key)))),
      put: (value, key) => writes.push(() => data.set(key, structuredClone(value))),
      delete: (key) => writes.push(() => data.delete(key)),
    };
    const tx = { error: null, objectStore: () => store };
    setImmediate(() => {
      if (writes.length && mode !== 'readwrite') throw new Error('a write in a read-only transaction');
      for (const run of reads) run();
      if (mode === 'readwrite' && this.#failures > 0) {
        this.#failures--;
        tx.error = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return tx.onabort?.();
      }
      for (const run of writes) run();
      if (mode === 'readwrite') this.writes++;
      tx.oncomplete?.();
    });
    return tx;
  }
}

export const FakeKeyRange = {
  bound: (lower, upper) => ({ includes: (key) => key >= lower && key <= upper }),
};
