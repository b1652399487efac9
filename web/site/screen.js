// The screen: the module's frame painted in the canvas, zoomed in whole device pixels so that
// every phone pixel is a crisp square.
const W = 176, H = 220, BLINK_MS = 500;

export class Screen {
  backlight;  // as at the last paint
  #M; #canvas; #ctx; #frameCtx; #label; #ratio;
  #zoom;
  #blinkStart = 0;

  // label shows the zoom; zoom: as asked for, or 0 for what fits the window.
  constructor(M, canvas, label, zoom) {
    this.#M = M;
    this.#canvas = canvas;
    this.#ctx = canvas.getContext('2d');
    const frame = document.createElement('canvas');
    frame.width = W;
    frame.height = H;
    this.#frameCtx = frame.getContext('2d');
    this.#label = label;
    this.#ratio = window.devicePixelRatio || 1;
    this.#zoom = zoom ||
      Math.max(1, Math.min(Math.floor((innerHeight - 200) * this.#ratio / H), Math.round(3 * this.#ratio)));
  }

  get zoom() {
    return this.#zoom;
  }

  setZoom(z) {
    const zoom = (this.#zoom = Math.min(16, Math.max(1, z)));
    this.#canvas.width = W * zoom;
    this.#canvas.height = H * zoom;
    this.#canvas.style.width = `${(W * zoom) / this.#ratio}px`;
    this.#canvas.style.height = `${(H * zoom) / this.#ratio}px`;
    this.#label.textContent = `×${zoom}`;
    this.paint();
  }

  // The editor's cursor shows from now on, then blinks.
  restartBlink() {
    this.#blinkStart = performance.now();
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
