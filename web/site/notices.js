// The notes over and under the screen that follow the phone: the program has ended ("Start
// again", and the key that does it), and stored data the page cannot use as the list file.
import { describe } from './listfile.js';

export class Notices {
  ended = false;
  #parts; #status; #restartKey;
  #found = null;  // as shown

  // parts: { ended, endedKey, found, foundText } elements; restartKey: the key's name, or
  // undefined.
  constructor(parts, { status, restartKey }) {
    this.#parts = parts;
    this.#status = status;
    this.#restartKey = restartKey;
    if (restartKey) parts.endedKey.innerHTML = `or <kbd>${restartKey}</kbd>`;
  }

  // running: whether the program runs; found: the saver's stored data it cannot use (or null).
  follow(running, found) {
    if (!running !== this.ended) this.#showEnded(!running);
    if (found !== this.#found) this.#showFound((this.#found = found));
  }

  #showEnded(ended) {
    this.ended = ended;
    this.#parts.ended.hidden = !ended;
    const key = this.#restartKey;
    this.#status(ended ? `The program has ended: "Start again"${key ? ` or ${key}` : ''} starts it again`
      : 'Started again');
  }

  #showFound(found) {
    this.#parts.found.hidden = !found;
    if (found) this.#parts.foundText.textContent = `This browser's storage holds ${[...found]
      .map(([name, value]) => `${name} as ${describe(value)}`).join(', ')}, which the page cannot use as ` +
      'a file. It stays as found: "Download BlackList.txt" saves it as it is, "Start a fresh list" replaces it.';
  }
}
