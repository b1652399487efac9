// Serves the page's files from one folder on 127.0.0.1, gzipped for browsers that take it.
//   node serve.mjs SITE_DIR [PORT]   (default port 8176; 0: any free port)
// The browser test imports serve() to run the same server.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.hex': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Resolves to the listening server; server.address().port tells the port.
export function serve(site, port = 8176) {
  const zipped = new Map();  // path to its gzipped bytes, made once
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(site)) return res.writeHead(403).end();
    let bytes;
    try {
      bytes = await readFile(file);
    } catch {
      return res.writeHead(404, { 'content-type': 'text/plain' }).end(`${path}: not found\n`);
    }
    const headers = { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
                      'cache-control': 'no-cache' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
      if (!zipped.has(file)) zipped.set(file, gzipSync(bytes, { level: 9 }));
      bytes = zipped.get(file);
      headers['content-encoding'] = 'gzip';
    }
    res.writeHead(200, { ...headers, 'content-length': bytes.length }).end(bytes);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [site, port = '8176'] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(normalize(site), Number(port)).catch((error) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
  console.log(`The phone simulator: http://127.0.0.1:${server.address().port}/ ` +
              `(list editor: ?app=pemblo, in Russian: &lang=ru). Ctrl+C stops it.`);
}
