// Writes the page's service worker: BUILD, a digest of every file of the site, and FILES,
// what it caches, above the worker's own text. Any change to a file gives another BUILD, so
// that the browser installs the new worker and its cache replaces the old one.
//   node offline-cache.mjs SITE_DIR WORKER.js OUT.js FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [site, worker, output, ...files] = process.argv.slice(2);
if (!site || !worker || !output || !files.length) {
  console.error('usage: node offline-cache.mjs SITE_DIR WORKER.js OUT.js FILE...');
  process.exit(2);
}
const digest = createHash('sha256');
const text = readFileSync(worker);
digest.update(text);
for (const file of files.sort()) digest.update(`\0${file}\0`).update(readFileSync(join(site, file)));
// The page itself is cached as the site's root, which is what a navigation asks for.
const cached = files.map((file) => (file === 'index.html' ? './' : file));
writeFileSync(output, `const BUILD = '${digest.digest('hex').slice(0, 16)}';\n` +
  `const FILES = ${JSON.stringify(cached)};\n${text}`);
