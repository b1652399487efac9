// Loading the program: its module (PROGRAM.js/.wasm, from web/page.cpp), the editor's font
// (for a program that opens the editor) and what the browser's storage holds for it.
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

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The program's files in the module's file system (see newModule): read() gives them (Map of
// name to bytes), write(files) makes them exactly `files`.
export function moduleFiles(M) {
  const dir = M.UTF8ToString(M._phone_dir());
  const names = () => M.FS.readdir(dir).filter((name) => name !== '.' && name !== '..');
  return {
    read: () => new Map(names().map((name) => [name, M.FS.readFile(`${dir}/${name}`)])),
    write(files) {
      for (const name of names()) if (!files.has(name)) M.FS.unlink(`${dir}/${name}`);
      for (const [name, bytes] of files) M.FS.writeFile(`${dir}/${name}`, bytes);
    },
  };
}

// The program's code, compiled while it downloads (off the page's thread), once for every run.
function compileProgram(program) {
  return WebAssembly.compileStreaming(fetch(`${program}.wasm`)).catch(async (error) => {
    // A server that does not send application/wasm: compiled once the bytes are all in.
    if (!(error instanceof TypeError)) throw error;
    return WebAssembly.compile(await fetchBytes(`${program}.wasm`));
  });
}

// Resolves once a worker has run the program's start on `code` (warm.js): the functions it
// runs are then compiled, off the page's thread. Without workers, or after a second: at once.
function warmUp(program, code) {
  if (!self.Worker) return Promise.resolve();
  return new Promise((resolve) => {
    const worker = new Worker('warm.js');
    const done = () => (worker.terminate(), resolve());
    worker.onmessage = worker.onerror = done;
    setTimeout(done, 1000);
    worker.postMessage({ program, code });
  });
}

// Resolves to a fresh instance M of the module with the program's folder made, newModule()
// that makes another (with the font), the store (null for a program without files to keep, and
// without the browser's storage: some private windows; storeError says why, and the program
// still runs) and what the store held (Map of name to the stored value, as found). The editor's
// font, the largest download, is fetched once the program's code is in, so that the first
// screen waits for nothing else: fontIn resolves once it is in M's file system, or to the error
// that kept it out (the editor then shows every character as a box).
export async function loadProgram(program, { font, keep }) {
  let storeError = null;
  const code = compileProgram(program);
  const glyphs = font ? code.then(() => fetchBytes('unifont.hex')) : Promise.resolve(null);
  glyphs.catch(() => {});  // told by fontIn
  const [store] = await Promise.all([
    keep ? FileStore.open(program).catch((error) => ((storeError = error), null)) : null,
    loadScript(`${program}.js`),
    code.then((module) => warmUp(program, module))]);
  async function instance() {
    let refused;
    const refusal = new Promise((_, reject) => (refused = reject));
    const M = await Promise.race([refusal, createPhoneModule({
      instantiateWasm(imports, receive) {
        code.then((module) => WebAssembly.instantiate(module, imports)).then(receive, refused);
        return {};  // the exports come in receive()
      },
    })]);
    M.FS.mkdirTree(M.UTF8ToString(M._phone_dir()));
    return M;
  }
  const withFont = (M) => glyphs.then((bytes) => {
    if (bytes) M.FS.writeFile(M.UTF8ToString(M._phone_font()), bytes);
  });
  const newModule = async () => {
    const M = await instance();
    await withFont(M).catch(() => {});
    return M;
  };
  const [M, stored] = await Promise.all([instance(), store ? store.load() : new Map()]);
  const fontIn = withFont(M).then(() => null, (error) => error);
  return { M, newModule, fontIn, store, storeError, stored };
}
