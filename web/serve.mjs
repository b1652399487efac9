// Serves the page's files from one folder on 127.0.0.1, gzipped for browsers that take it.
//   node serve.mjs SITE_DIR [PORT]   (default port 8176; 0: any free port)
// Any web page the user visits can send it requests: each gets an answer and none ends it.
// 405 for a method other than GET and HEAD, 414 for a path too long, 400 for a malformed one
// (a bad escape, an escaped or back slash, a NUL, a dot segment), 404 for what is not a file of
// the folder. Files carry a validator, so that a browser checking for a new build (the service
// worker) fetches only what changed. The browser tests import serve() to run the same server.
import { STATUS_CODES, createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.hex': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};
const MAX_URL = 1024;

// The file that a request's target names in `site`, or the status that refuses it.
export function fileOf(site, target) {
  if (target.length > MAX_URL) return 414;
  let path;
  try {
    path = new URL(target, 'http://localhost').pathname;  // dot segments resolved
  } catch {
    return 400;
  }
  const parts = [];
  for (const escaped of path.split('/').slice(1)) {
    let part;
    try {
      part = decodeURIComponent(escaped);
    } catch {
      return 400;
    }
    if (/[/\\\0]/.test(part) || part === '.' || part === '..') return 400;
    parts.push(part);
  }
  if (parts.at(-1) === '') parts[parts.length - 1] = 'index.html';
  return join(site, ...parts);
}

function refuse(res, status, headers = {}) {
  res.writeHead(status, { 'content-type': 'text/plain; charset=utf-8', ...headers })
    .end(`${status} ${STATUS_CODES[status]}\n`);
}

async function answer(site, zipped, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') return refuse(res, 405, { allow: 'GET, HEAD' });
  const file = fileOf(site, req.url);
  if (typeof file === 'number') return refuse(res, file);
  const info = await stat(file).catch(() => null);
  if (!info?.isFile()) return refuse(res, 404);
  const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '');
  const tag = `W/"${info.size}-${Math.trunc(info.mtimeMs)}${gzip ? '-gzip' : ''}"`;
  const headers = { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream',
                    'cache-control': 'no-cache', etag: tag, vary: 'accept-encoding' };
  if (req.headers['if-none-match'] === tag) return res.writeHead(304, headers).end();
  let bytes = await readFile(file);
  if (gzip) {
    const key = `${file}\0${tag}`;  // made once for each version of the file
    if (!zipped.has(key)) zipped.set(key, gzipSync(bytes, { level: 9 }));
    bytes = zipped.get(key);
    headers['content-encoding'] = 'gzip';
  }
  res.writeHead(200, { ...headers, 'content-length': bytes.length });
  res.end(req.method === 'HEAD' ? undefined : bytes);
}

// Resolves to the listening server; server.address().port tells the port.
export function serve(site, port = 8176) {
  const zipped = new Map();
  const server = createServer((req, res) => {
    answer(site, zipped, req, res).catch((error) => {
      console.error(`serve: ${req.method} ${req.url}: ${error.message}`);
      if (res.headersSent) res.destroy();
      else refuse(res, 500);
    });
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
