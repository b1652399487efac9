// The character editor's text field: while the phone's editor is open, its text is typed in a
// real text field (any keyboard layout, paste included) and every change goes to the editor.
export class EditorField {
  open = false;
  #M; #field; #entry; #screen; #canvas; #afterInput;

  // afterInput(): what the page does after the editor confirmed or went back.
  constructor(M, { field, entry, screen, canvas, afterInput }) {
    this.#M = M;
    this.#field = field;
    this.#entry = entry;
    this.#screen = screen;
    this.#canvas = canvas;
    this.#afterInput = afterInput;
    field.addEventListener('input', () => this.#input());
    // A moved cursor goes to the editor; a selection is left to the user (typing replaces it).
    for (const type of ['keyup', 'click', 'select'])
      field.addEventListener(type, () => this.open && field.selectionStart === field.selectionEnd && this.#input());
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === 'F2') M._phone_editor_ok();
      else if (event.key === 'Escape') M._phone_editor_back();
      else if (event.key !== 'F1') return;
      event.preventDefault();
      if (!event.repeat) afterInput();
    });
  }

  // A keypad key while the editor is open: the soft key and select confirm, the red key goes
  // back.
  keypad(word) {
    if (word === 'SOFT2' || word === 'SELECT') this.#M._phone_editor_ok();
    else if (word === 'END') this.#M._phone_editor_back();
    this.#afterInput();
  }

  // Whether the event comes from the text field.
  has(event) {
    return event.target === this.#field;
  }

  focus() {
    this.#field.focus();
  }

  // Opens or closes the field as the phone's editor is open or closed.
  sync() {
    const M = this.#M, field = this.#field;
    const open = !!M._phone_editor_open();
    if (open === this.open) return;
    this.open = open;
    this.#entry.classList.toggle('open', open);
    if (open) {
      field.maxLength = M._phone_editor_max();
      field.value = this.#text();
      field.setSelectionRange(field.value.length, field.value.length);
      field.focus();
      this.#screen.restartBlink();
    } else {
      this.#canvas.focus();
    }
  }

  #text() {
    return this.#M.UTF16ToString(this.#M._phone_editor_text(), this.#M._phone_editor_length() * 2);
  }

  // The field's text and cursor to the editor, and back as the editor took them.
  #input() {
    const M = this.#M, field = this.#field;
    const text = field.value, cursor = field.selectionStart ?? text.length;
    const ptr = M._malloc(text.length * 2 + 2);
    M.stringToUTF16(text, ptr, text.length * 2 + 2);
    M._phone_editor_set(ptr, text.length, cursor);
    M._free(ptr);
    const now = this.#text(), at = M._phone_editor_cursor();
    if (field.value !== now) field.value = now;
    field.setSelectionRange(at, at);
    this.#screen.restartBlink();
    this.#screen.paint();
  }
}
