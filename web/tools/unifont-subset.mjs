// Writes the glyphs of the editor's characters from Debian's unifont.hex: Latin, Cyrillic,
// punctuation and the other characters that Windows-1251 (the programs' code page) has. The
// page loads this instead of the whole font (2 MB) to stay small.
//   node unifont-subset.mjs /usr/share/unifont/unifont.hex OUT.hex
import { readFileSync, writeFileSync } from 'node:fs';

export const RANGES = [
  [0x0020, 0x007e], // ASCII
  [0x00a0, 0x024f], // Latin-1 and Latin Extended A and B
  [0x0400, 0x052f], // Cyrillic and its supplement
  [0x2000, 0x206f], // general punctuation (dashes, quotes, ellipsis, per mille)
  [0x20a0, 0x20cf], // currency signs (the euro)
  [0x2100, 0x214f], // letter-like symbols (numero, trade mark)
  [0xfffd, 0xfffd], // the replacement character
];

export const wanted = (code) => RANGES.some(([first, last]) => code >= first && code <= last);

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node unifont-subset.mjs UNIFONT.hex OUT.hex');
  process.exit(2);
}
const lines = readFileSync(input, 'latin1').split('\n');
const kept = lines.filter((line) => {
  const colon = line.indexOf(':');
  return colon > 0 && wanted(parseInt(line.slice(0, colon), 16));
});
// Windows-1251 must be covered whole: a missing glyph here means the ranges are wrong.
const decoder = new TextDecoder('windows-1251');
const have = new Set(kept.map((line) => parseInt(line, 16)));
for (let byte = 0x20; byte < 0x100; ++byte) {
  const code = decoder.decode(Uint8Array.of(byte)).codePointAt(0);
  if (byte !== 0x98 && byte !== 0x7f && !have.has(code)) {
    console.error(`unifont-subset: no glyph for U+${code.toString(16)} (Windows-1251 0x${byte.toString(16)})`);
    process.exit(1);
  }
}
writeFileSync(output, kept.join('\n') + '\n');
