// The phone's keys, from the module's key table, and the one place that knows which DOM key
// event presses which of them.

// DOM key events to the window's key names (sim/input.cpp); letters by their place on the
// keyboard, so that any layout works.
function windowKeyName(event) {
  if (event.code === 'NumpadEnter') return 'keypad Enter';
  if (event.code === 'KeyL') return 'L';
  return { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
           Enter: 'Enter', F1: 'F1', F2: 'F2', End: 'End' }[event.key] ?? null;
}

export class KeyTable {
  // Each key: script word, what it does, whether it repeats, its window keys ({ name, code }).
  keys = [];
  #codes = new Map();  // window key name to its code for phone_key_down

  constructor(M) {
    for (let i = 0; i < M._phone_key_count(); ++i) {
      const key = { word: M.UTF8ToString(M._phone_key_word(i)), what: M.UTF8ToString(M._phone_key_what(i)),
                    repeats: !!M._phone_key_repeats(i), window: [] };
      for (let j = 0; j < 2; ++j) {
        const code = M._phone_key_window(i, j);
        if (!code) continue;
        const name = M.UTF8ToString(M._phone_window_key_name(code));
        key.window.push({ name, code });
        this.#codes.set(name, code);
      }
      this.keys.push(key);
    }
  }

  byWord(word) {
    return this.keys.find((key) => key.word === word);
  }

  // The code for phone_key_down of a DOM key event; undefined when it is no phone key.
  codeOf(event) {
    return this.#codes.get(windowKeyName(event));
  }
}
