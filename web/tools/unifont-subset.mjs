// Writes the glyphs of the character editor's font for the page and the node runner from
// Debian's unifont.hex: every glyph of the 16-bit plane (what the editor can hold) except the
// CJK ideographs. Those 28,000 glyphs are two thirds of the font gzipped (650 of 930 KB) and
// would take the list editor's page past its size; they show as boxes in the page and the
// node runner where the native editor, with the whole font, shows them.
//   node unifont-subset.mjs /usr/share/unifont/unifont.hex OUT.hex
import { readFileSync, writeFileSync } from 'node:fs';

const LEFT_OUT = [
  [0x3400, 0x4dbf], // CJK unified ideographs extension A
  [0x4e00, 0x9fff], // CJK unified ideographs
  [0xf900, 0xfaff], // CJK compatibility ideographs
];

const wanted = (code) => code <= 0xffff && !LEFT_OUT.some(([first, last]) => code >= first && code <= last);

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
