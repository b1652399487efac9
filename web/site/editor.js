// The character editor's text field: while the phone's editor is open, its text is typed in a
// real text field (any keyboard layout, paste included) and every change goes to the editor.
// Once the field has answered (confirmed or gone back), it takes nothing more until the answer
// has reached the program.
export class EditorField {
  open = false;
  #M; #field; #entry; #screen; #canvas; #answer;

  // answer(ok): hands the program the editor's answer (ok: confirmed, else back); resolves
  // once it has.
  constructor(M, { field, entry, screen, canvas, answer }) {
    this.#M = M;
    this.#field = field;
    this.#entry = entry;
    this.#screen = screen;
    this.#canvas = canvas;
    this.#answer = answer;
    field.addEventListener('input', () => this.#input());
    // A moved cursor goes to the editor; a selection is left to the user (typing replaces it).
    for (const type of ['keyup', 'click', 'select'])
      field.addEventListener(type, () => this.open && !field.readOnly && field.selectionStart === field.selectionEnd && this.#input());
    field.addEventListener('keydown', (event) => {
      const ok = event.key === 'Enter' || event.key === 'F2';
      if (!ok && event.key !== 'Escape' && event.key !== 'F1') return;
      event.preventDefault();
      if (!event.repeat && event.key !== 'F1') this.#answerWith(ok);
    });
  }

  // A keypad key while the editor is open: the soft key and select confirm, the red key goes
  // back.
  keypad(word) {
    if (word === 'SOFT2' || word === 'SELECT') this.#answerWith(true);
    else if (word === 'END') this.#answerWith(false);
  }

  #answerWith(ok) {
    if (this.#field.readOnly) return;
    this.#field.readOnly = true;
    Promise.resolve(this.#answer(ok)).finally(() => (this.#field.readOnly = false));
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
    field.readOnly = false;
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
