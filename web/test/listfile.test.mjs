// The list file a user opens on the page: what the page says of it (the records counted as the
// list editor counts them, one record in the singular) and of a file written on another
// system, as the simulator says it (LF line ends, UTF-8). Node's test runner; no build needed.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { listNotes, readListFile } from '../site/listfile.js';

const file = (name, text) => {
  const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : Uint8Array.from(text);
  return { name, size: bytes.length, arrayBuffer: async () => bytes.buffer };
};

test('an opened file: its records and bytes, one record in the singular', async () => {
  assert.equal((await readListFile(file('one.txt', 'Mum'))).note, 'one.txt: 1 record, 3 bytes');
  assert.equal((await readListFile(file('two.txt', 'Mum\r\nDad'))).note, 'two.txt: 2 records, 8 bytes');
});

test('a file from another system says what the phone makes of it', async () => {
  const cases = [
    ['Mum\r\nDad', []],
    ['Mum\nDad\n', ['L has LF line ends: the phone reads it as one record']],
    ['Mum\r\nDad\nSon', ['L has LF line ends without CR: the phone joins those lines to the record before them']],
    ['Mum\n', []],  // one line with its end: one record all the same
    ['\ufeffMum', ['L looks like UTF-8: the phone reads Windows-1251']],
    ['Мама\nПапа', ['L has LF line ends: the phone reads it as one record',
                    'L looks like UTF-8: the phone reads Windows-1251']],
    [[0xcc, 0xe0, 0xec, 0xe0], []],  // Windows-1251
    [[0xc0, 0x80], []],  // not UTF-8: an overlong form
  ];
  for (const [text, notes] of cases) {
    const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : Uint8Array.from(text);
    assert.deepEqual(listNotes(bytes, 'L'), notes, JSON.stringify(text));
  }
  // A multi-byte character cut by the end of the scan is still UTF-8.
  const long = new Uint8Array(64 * 1024 + 1).fill(0x41);
  long.set([0xd0, 0x9c], 64 * 1024 - 1);
  assert.deepEqual(listNotes(long, 'L'), ['L looks like UTF-8: the phone reads Windows-1251']);
  assert.match((await readListFile(file('u.txt', 'Мама'))).note,
               /^u\.txt: 1 record, 8 bytes; u\.txt looks like UTF-8: the phone reads Windows-1251$/);
});
