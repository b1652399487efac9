// The list file in and out of the browser: a download of what the store holds under the list's
// name, as it is, and the check of a file the user opens, which is then taken as a file found
// on disk is: its bytes as they are, counted as the list editor counts them.
const CR = 0x0d, LF = 0x0a;

// The largest list file the page takes: the program reads the whole file on every paint, and
// the page keeps it in the browser's storage. (On disk a file has no size for the program from
// 4 GiB on; a list the editor writes is at most 255 records of 50 characters.)
export const MAX_LIST_BYTES = 1 << 20;
// Records the list editor reaches; it keeps the others in the file, untouched.
export const MAX_RECORDS = 255;

// Records as the list editor counts them: one more than the CRs before the last byte.
export function countRecords(bytes) {
  let records = 1;
  for (let i = 0; i + 1 < bytes.length; ++i) if (bytes[i] === CR) ++records;
  return records;
}

// What the phone makes of a list written on another system, as the simulator says it on
// start (sim/list_notes.cpp): LF line ends without CR, and UTF-8 (a byte-order mark, or
// well-formed multi-byte text), in the first 64 KiB.
const SCAN_BYTES = 64 * 1024;
export function listNotes(bytes, name) {
  bytes = bytes.subarray(0, SCAN_BYTES);
  let crs = 0, bareLfs = 0;
  bytes.forEach((b, i) => {
    if (b === CR) ++crs;
    if (b === LF && (i === 0 || bytes[i - 1] !== CR)) ++bareLfs;
  });
  const n = bytes.length, lfAtEnd = n > 0 && bytes[n - 1] === LF && (n < 2 || bytes[n - 2] !== CR);
  const notes = [];
  if (bareLfs > (lfAtEnd ? 1 : 0))
    notes.push(crs === 0 ? `${name} has LF line ends: the phone reads it as one record`
      : `${name} has LF line ends without CR: the phone joins those lines to the record before them`);
  const bom = n >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  let utf8 = false;
  if (!bom && bytes.some((b) => b >= 0x80)) {
    try {
      new TextDecoder('utf-8', { fatal: true }).decode(bytes, { stream: true });  // a cut end is whole
      utf8 = true;
    } catch {}
  }
  if (bom || utf8) notes.push(`${name} looks like UTF-8: the phone reads Windows-1251`);
  return notes;
}

// What a stored value is, in a few words: "a number (42)", "an ArrayBuffer of 8 bytes", ...
export function describe(value) {
  if (value === null || value === undefined) return String(value);
  if (value instanceof ArrayBuffer) return `an ArrayBuffer of ${value.byteLength} bytes`;
  if (ArrayBuffer.isView(value)) return `a ${value.constructor.name} of ${value.byteLength} bytes`;
  if (value instanceof Blob) return `a ${value.constructor.name} of ${value.size} bytes`;
  if (typeof value === 'string') return `a text of ${value.length} characters`;
  if (typeof value === 'number' || typeof value === 'boolean') return `a ${typeof value} (${value})`;
  if (Array.isArray(value)) return `a list of ${value.length} items`;
  return `an ${typeof value}`;
}

// A stored value as a file: bytes and blobs as they are, a text as UTF-8, anything else as
// JSON (or its text when it has none).
function asBlob(value) {
  if (value instanceof Blob) return value;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return new Blob([value]);
  if (typeof value === 'string') return new Blob([value]);
  let text;
  try {
    text = JSON.stringify(value);
  } catch {}
  return new Blob([text ?? String(value)]);
}

// Saves `value` as the file `name` through the browser's download.
export function download(name, value) {
  const url = URL.createObjectURL(asBlob(value));
  const link = Object.assign(document.createElement('a'), { href: url, download: name });
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Reads a file the user chose: { bytes, note } with what the page says of it, or { refused }
// saying why it cannot be the list.
export async function readListFile(file) {
  if (file.size > MAX_LIST_BYTES)
    return { refused: `${file.name} is ${file.size} bytes; the page takes a list file of at most ` +
      `${MAX_LIST_BYTES} bytes (1 MiB)` };
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    return { refused: `${file.name} cannot be read: ${error.message}` };
  }
  const records = countRecords(bytes);
  let note = bytes.length ? `${file.name}: ${records} record${records === 1 ? '' : 's'}, ${bytes.length} bytes`
    : `${file.name} is empty: the list editor starts it with its default record`;
  if (records > MAX_RECORDS)
    note += `; the list editor shows the first ${MAX_RECORDS} and keeps the others as they are`;
  for (const said of listNotes(bytes, file.name)) note += `; ${said}`;
  return { bytes, note };
}
