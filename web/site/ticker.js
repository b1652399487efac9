// The phone's time in the page: a frame only when something is due (a timer tick of a real
// clock, a held key's repeat, the editor's cursor blink), as the window sleeps until then;
// between them the page's thread is free.
export class Ticker {
  #M; #frame; #nextBlink;
  #timer = null;

  // frame(): moves the phone on to now and shows it, then calls schedule(); nextBlink(): when the
  // cursor blinks next, or null.
  constructor(M, { frame, nextBlink }) {
    this.#M = M;
    this.#frame = frame;
    this.#nextBlink = nextBlink;
  }

  // After everything that may change what is due: a start, an input, a frame.
  schedule() {
    clearTimeout(this.#timer);
    this.#timer = null;
    const M = this.#M;
    if (!M._phone_running()) return;
    const dues = [M._phone_next_due(), M._phone_editor_open() ? this.#nextBlink() : -1].filter((t) => t >= 0);
    if (!dues.length) return;
    this.#timer = setTimeout(() => requestAnimationFrame(this.#frame),
                             Math.max(0, Math.min(...dues) - performance.now()));
  }
}
