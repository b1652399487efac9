// The screen: the module's frame painted in the canvas, zoomed in whole device pixels so that
// every phone pixel is a crisp square.
const W = 176, H = 220, BLINK_MS = 500;

export class Screen {
  backlight;  // as at the last paint
  #M; #canvas; #ctx; #frameCtx;
  #zoom;
  #blinkStart = 0;

  // The zoom is the one the page's first layout took (index.html: ?zoom or what fits; the header
  // shows it from there); when the viewport's width changes (a phone turned, a window resized)
  // it is what fits again (the height alone changes as a phone's toolbar or keyboard comes and
  // goes).
  constructor(M, canvas) {
    this.#M = M;
    this.#canvas = canvas;
    this.#ctx = canvas.getContext('2d');
    const frame = document.createElement('canvas');
    frame.width = W;
    frame.height = H;
    this.#frameCtx = frame.getContext('2d');
    this.setZoom(Number(getComputedStyle(document.documentElement).getPropertyValue('--zoom')));
    // The layout's width: a pinch zoom changes only what is shown of it.
    const layoutWidth = () => document.documentElement.clientWidth;
    let width = layoutWidth();
    addEventListener('resize', () => {
      if (layoutWidth() === width) return;
      width = layoutWidth();
      this.setZoom(globalThis.fitZoom());
    });
  }

  get zoom() {
    return this.#zoom;
  }

  // The zoom in device pixels (1 to 16); the canvas's box follows from it in CSS (index.html).
  setZoom(z) {
    const zoom = (this.#zoom = Math.min(16, Math.max(1, z)));
    const root = document.documentElement.style;
    root.setProperty('--zoom', zoom);
    root.setProperty('--ratio', window.devicePixelRatio || 1);
    this.#canvas.width = W * zoom;
    this.#canvas.height = H * zoom;
    this.paint();
  }

  // The editor's cursor shows from now on, then blinks.
  restartBlink() {
    this.#blinkStart = performance.now();
  }

  // When the cursor blinks next (page time, ms).
  nextBlink() {
    const shown = performance.now() - this.#blinkStart;
    return this.#blinkStart + (Math.floor(shown / BLINK_MS) + 1) * BLINK_MS;
  }

  paint() {
    const M = this.#M;
    const cursor = Math.floor((performance.now() - this.#blinkStart) / BLINK_MS) % 2 === 0;
    const frame = M._phone_frame(cursor ? 1 : 0);
    if (!frame) return;  // not started
    const rgba = new Uint8ClampedArray(M.HEAPU8.buffer, frame, W * H * 4);
    this.#frameCtx.putImageData(new ImageData(rgba, W, H), 0, 0);
    this.#ctx.imageSmoothingEnabled = false;
    this.#ctx.drawImage(this.#frameCtx.canvas, 0, 0, W * this.#zoom, H * this.#zoom);
    this.backlight = !!M._phone_backlight();
  }
}
