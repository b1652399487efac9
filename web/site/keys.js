// The phone's keys and the page's commands, from the module's key table (the simulator's one
// table: sim/input.cpp), found by the browser's key code: by their place on the keyboard, so
// that any layout works.
export class KeyTable {
  // The phone's keys: { word, code, what, legend, repeats, keys: [{ name, browser: [...] }] }.
  keys = [];
  // The window's commands the page offers: { command, what, keys: [...] }, by command name.
  commands = new Map();
  #phone = new Map();    // KeyboardEvent.code to a phone key
  #command = new Map();  // KeyboardEvent.code to a window command ("zoomIn", ...)

  constructor(M) {
    for (const row of JSON.parse(M.UTF8ToString(M._phone_key_table()))) {
      if (row.kind === 'phone') this.keys.push(row);
      else if (row.kind === 'window') this.commands.set(row.command, row);
      for (const key of row.keys)
        for (const code of key.browser) {
          if (row.kind === 'phone') this.#phone.set(code, row);
          else if (row.kind === 'window') this.#command.set(code, row.command);
        }
    }
  }

  byWord(word) {
    return this.keys.find((key) => key.word === word);
  }

  // The key code for phone_key_down of a DOM key event; undefined when it is no phone key.
  codeOf(event) {
    return this.#phone.get(event.code)?.code;
  }

  // The window command of a DOM key event, or undefined.
  commandOf(event) {
    return this.#command.get(event.code);
  }
}
