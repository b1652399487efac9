// The program's files kept in the browser's storage (IndexedDB), so that the list survives a
// reload. One record a file, keyed by "program/name"; a save resolves only when the browser
// reports the transaction durable.
const DB = 'phone-sim', FILES = 'files';

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

export class FileStore {
  constructor(db, program) {
    this.db = db;
    this.program = program;
  }

  static async open(program) {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(FILES);
    return new FileStore(await request(req), program);
  }

  // Every file of the program: Map of name to Uint8Array.
  async load() {
    const tx = this.db.transaction(FILES, 'readonly');
    const store = tx.objectStore(FILES);
    const range = IDBKeyRange.bound(`${this.program}/`, `${this.program}/\uffff`);
    const [keys, values] = await Promise.all([request(store.getAllKeys(range)),
                                              request(store.getAll(range))]);
    return new Map(keys.map((key, i) => [key.slice(this.program.length + 1), values[i]]));
  }

  // Writes the changed files (Map of name to Uint8Array, or null for a file removed) in one
  // transaction; resolves when it is committed.
  save(changes) {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(FILES, 'readwrite', { durability: 'strict' });
      const store = tx.objectStore(FILES);
      for (const [name, bytes] of changes) {
        const key = `${this.program}/${name}`;
        if (bytes) store.put(bytes, key);
        else store.delete(key);
      }
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }
}
