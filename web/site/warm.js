// A worker that runs the program's start once, off the page's thread, so that the page's own
// start is quick: the browser compiles each function of the module the first time it runs,
// and the compiled module the page sends here shares that code with the page's instances.
// Answers 'warm' when done, whatever happened (the page then starts as it would have).
self.onmessage = async ({ data: { program, code } }) => {
  try {
    importScripts(`${program}.js`);
    const M = await createPhoneModule({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code, imports).then(receive);
        return {};
      },
      print() {},
      printErr() {},
    });
    M.FS.mkdirTree(M.UTF8ToString(M._phone_dir()));
    M.ccall('phone_start', 'number', ['string', 'number', 'number', 'number', 'number', 'number'],
            ['en', 12, 0, 0, 0, 0]);
    M._phone_frame(1);
  } catch (error) {
    console.warn(`the program's start was not compiled ahead: ${error.message}`);
  } finally {
    postMessage('warm');
    close();
  }
};
