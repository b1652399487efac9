// The keyboard and the on-screen keypad: both press the phone's keys. Held keys are not
// repeated here: the phone repeats them itself.

// The keypad's buttons by script word, as the window lays them out; each is labelled as the key
// table says (the window's keypad and legend show the same).
const KEYPAD = [
  'MENU', 'LIGHT', 'SOFT2',
  null, 'UP', null,
  'LEFT', 'SELECT', 'RIGHT',
  null, 'DOWN', 'END',
];

// phone: { keyDown(code), keyUp(code), restart() }.
export function listenToKeyboard(keys, { editor, screen, phone }) {
  document.addEventListener('keydown', (event) => {
    if (editor.has(event) || event.ctrlKey || event.altKey || event.metaKey) return;
    if (editor.open) return editor.focus();  // the character editor has the keyboard
    const command = keys.commandOf(event);
    if (command === 'zoomIn') return screen.setZoom(screen.zoom + 1), event.preventDefault();
    if (command === 'zoomOut') return screen.setZoom(screen.zoom - 1), event.preventDefault();
    if (command === 'restart' && !event.repeat && phone.restart()) return event.preventDefault();
    const code = keys.codeOf(event);
    if (code === undefined) return;
    event.preventDefault();
    if (!event.repeat) phone.keyDown(code);
  });
  document.addEventListener('keyup', (event) => {
    const code = keys.codeOf(event);
    if (code !== undefined) phone.keyUp(code);
  });
}

// phone: { keyDown(code), keyUp(code) }. A finger works as the mouse: a key held down repeats
// as the keyboard's does (the phone repeats it), and a long press opens no menu.
export function buildKeypad(container, keys, { editor, phone }) {
  container.addEventListener('contextmenu', (event) => event.preventDefault());
  for (const word of KEYPAD) {
    const button = document.createElement(word ? 'button' : 'span');
    container.append(button);
    if (!word) continue;
    const key = keys.byWord(word);
    button.textContent = key.keypad;
    button.dataset.word = word;
    button.title = key.what;  // what the symbol stands for
    button.setAttribute('aria-label', key.what);
    const code = key.code;
    let down = false;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      button.classList.add('pressed');
      down = true;
      if (editor.open) editor.keypad(word);
      else phone.keyDown(code);
    });
    const up = () => {
      if (!down) return;
      down = false;
      button.classList.remove('pressed');
      phone.keyUp(code);
    };
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, up);
  }
}
