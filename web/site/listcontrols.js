// The list file's buttons: the download saves what the store holds (this tab's file without a
// store); an opened file, or a fresh list, replaces the stored list and starts the program again
// on it (startAgain(files), which resolves once it has).
import { download, readListFile } from './listfile.js';

// parts: { download, open, chooser, fresh } elements; files: the module's files (load.js).
export function offerListFile(name, parts, { store, files, status, startAgain }) {
  parts.download.onclick = async () => {
    try {
      const held = store ? await store.load() : files.read();
      if (!held.has(name)) return status(`Nothing to download: this browser holds no ${name}`, 'failed');
      download(name, held.get(name));
    } catch (error) {
      status(`Cannot download ${name}: ${error}`, 'failed');
    }
  };
  const replace = (files, done, refused) =>
    startAgain(files).then(() => status(done), (error) => status(`${refused}: ${error}`, 'failed'));
  const { chooser } = parts;
  parts.open.onclick = () => chooser.click();
  chooser.onchange = async () => {
    const [file] = chooser.files;
    chooser.value = '';
    if (!file) return;
    const { bytes, note, refused } = await readListFile(file);
    if (refused) return status(`Not opened: ${refused}`, 'failed');
    replace(new Map([[name, bytes]]), `Opened ${note}`, `Not opened: ${file.name} cannot be stored`);
  };
  parts.fresh.onclick = () => replace(new Map(), 'A fresh list was started', 'No fresh list');
}
