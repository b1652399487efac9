// Loading the program: its module (PROGRAM.js/.wasm, from web/page.cpp), the editor's font and
// the files kept in the browser, with the font and the files written into the module's memory
// file system.
import { FileStore } from './store.js';

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${src}`));
    document.head.append(script);
  });
}

// Resolves to the module M, the store (null without the browser's storage: some private
// windows; storeError says why, and the program still runs), the files the store held and
// readFiles(), which gives the program's files now (Map of name to bytes).
export async function loadProgram(program) {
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
  const readFiles = () => new Map(M.FS.readdir(dir).filter((n) => n !== '.' && n !== '..')
    .map((name) => [name, M.FS.readFile(`${dir}/${name}`)]));
  return { M, store, storeError, files, readFiles };
}
