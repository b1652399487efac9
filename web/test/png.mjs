// PNG files as the tests need them: decoding any 8-bit RGB or RGBA PNG (libpng's, with any row
// filter, and the web build's stored blocks) to RGB, and comparing pictures.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

// { width, height, rgb: Uint8Array of width * height * 3 }. Throws naming what it cannot read.
export function decodePng(bytes, name = 'PNG') {
  const data = Buffer.from(bytes);
  if (data.readUInt32BE(0) !== 0x89504e47) throw new Error(`${name}: not a PNG file`);
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace)
        throw new Error(`${name}: only 8-bit RGB or RGBA without interlacing is read`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) >> 1; break;
        case 4: {
          const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`${name}: row ${y} has an unknown filter ${filter}`);
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0; i < width * height; ++i) rgb.set(rows.subarray(i * channels, i * channels + 3), i * 3);
  return { width, height, rgb };
}

export const readPng = (path) => decodePng(readFileSync(path), path);

// The first pixel where two pictures differ, as a message, or null when they are equal. In
// 5-6-5 (the list editor's colours) only the top five, six and five bits count.
export function difference(actual, expected, { rgb565 = false } = {}) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `${actual.width} x ${actual.height} pixels, not ${expected.width} x ${expected.height}`;
  const masks = rgb565 ? [0xf8, 0xfc, 0xf8] : [0xff, 0xff, 0xff];
  for (let i = 0; i < actual.rgb.length; ++i) {
    if ((actual.rgb[i] & masks[i % 3]) !== (expected.rgb[i] & masks[i % 3])) {
      const pixel = Math.floor(i / 3);
      const at = (p) => Array.from(p.rgb.subarray(pixel * 3, pixel * 3 + 3)).join(',');
      return `pixel (${pixel % actual.width}, ${Math.floor(pixel / actual.width)}) is ` +
        `${at(actual)}, not ${at(expected)}`;
    }
  }
  return null;
}
