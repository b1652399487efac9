// The legend of the keys, from the key table: keys in a row that do the same share a line, as
// in `phone --help`; then the window's restart, which the page offers too, in a row shown only once the
// program has ended (index.html), when it works. Gives the table's rows as HTML.
export function legendRows(keys, restart) {
  const rows = [];
  for (let i = 0; i < keys.length;) {
    let end = i + 1;
    while (end < keys.length && keys[end].what === keys[i].what) ++end;
    const names = keys.slice(i, end).flatMap((key) => key.keys.map((k) => `<kbd>${k.name}</kbd>`));
    rows.push(`<tr><td>${names.join(' ')}</td><td>${keys[i].what}` +
      `${keys[i].repeats ? ' (held: repeats like the phone\'s)' : ''}</td></tr>`);
    i = end;
  }
  rows.push('<tr><td><kbd>+</kbd> <kbd>−</kbd></td><td>zoom in, out</td></tr>');
  if (restart) rows.push(`<tr class="when-ended"><td><kbd>${restart.keys[0].name}</kbd></td><td>${restart.what}</td></tr>`);
  return rows.join('');
}
