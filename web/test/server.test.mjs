// The page's server against hostile requests, sent as raw bytes so that no client tidies them:
// each gets its answer, nothing outside the site's folder is ever served, and the server still
// serves the page afterwards.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../serve.mjs';

const SECRET = 'the secret beside the site';
let root, server;
before(async () => {
  root = mkdtempSync(join(tmpdir(), 'phone-serve-'));
  mkdirSync(join(root, 'site', 'sub'), { recursive: true });
  writeFileSync(join(root, 'site', 'index.html'), '<!doctype html>page');
  writeFileSync(join(root, 'site', 'sub', 'a b.js'), 'spaced');
  writeFileSync(join(root, 'secret.txt'), SECRET);
  writeFileSync(join(root, 'site-other.txt'), SECRET);  // shares the site folder's name as a prefix
  server = await serve(join(root, 'site'), 0);
});
after(() => {
  server?.close();
  rmSync(root, { recursive: true, force: true });
});

// Sends `head` (the request line and headers) and resolves to { status, headers, body }.
function request(head) {
  return new Promise((resolve, reject) => {
    const socket = connect(server.address().port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [top, ...rest] = text.split('\r\n\r\n');
      const [line, ...fields] = top.split('\r\n');
      resolve({ status: Number(line.split(' ')[1]), body: rest.join('\r\n\r\n'),
                headers: Object.fromEntries(fields.map((f) => [f.slice(0, f.indexOf(':')).toLowerCase(), f.slice(f.indexOf(':') + 2)])) });
    });
    socket.write(`${head}\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
  });
}

const HOSTILE = [
  ['GET /%E0%A4%A HTTP/1.1', 400, 'a broken escape'],
  ['GET /%ZZ HTTP/1.1', 400, 'no escape at all'],
  ['GET /..%2fsecret.txt HTTP/1.1', 400, 'an escaped slash'],
  ['GET /..%2F..%2Fetc%2Fpasswd HTTP/1.1', 400, 'an escaped slash, upper case'],
  ['GET /..%5csecret.txt HTTP/1.1', 400, 'an escaped back slash'],
  ['GET /index.html%00.js HTTP/1.1', 400, 'a NUL byte'],
  ['GET /../secret.txt HTTP/1.1', 404, 'a dot segment, resolved in the site'],
  ['GET /%2e%2e/secret.txt HTTP/1.1', 404, 'an escaped dot segment, resolved in the site'],
  ['GET /../site-other.txt HTTP/1.1', 404, 'a sibling with the site\'s name as prefix'],
  ['GET http://evil.example/../secret.txt HTTP/1.1', 404, 'an absolute target'],
  [`GET /${'a/'.repeat(600)} HTTP/1.1`, 414, 'an overlong path'],
  ['GET /sub HTTP/1.1', 404, 'a folder'],
  ['GET /missing.js HTTP/1.1', 404, 'a file that is not there'],
  ['GET * HTTP/1.1', 404, 'an asterisk'],
  ['POST / HTTP/1.1\r\nContent-Length: 0', 405, 'a POST'],
  ['DELETE /index.html HTTP/1.1', 405, 'a DELETE'],
  ['OPTIONS * HTTP/1.1', 405, 'an OPTIONS'],
  ['GET / HTTP/1.1', 200, 'the page'],
  ['HEAD / HTTP/1.1', 200, 'the page\'s head'],
  ['GET /sub/a%20b.js HTTP/1.1', 200, 'an escaped space'],
];

test('every request gets its answer and nothing outside the site is served', async () => {
  for (const [head, status, what] of HOSTILE) {
    const answer = await request(head);
    assert.equal(answer.status, status, `${what}: ${head.slice(0, 60)}`);
    assert.ok(!answer.body.includes(SECRET), `${what}: served the secret`);
    if (status === 405) assert.equal(answer.headers.allow, 'GET, HEAD', what);
  }
  assert.equal((await request('HEAD / HTTP/1.1')).body, '', 'a HEAD has no body');
  assert.equal((await request('GET / HTTP/1.1')).body, '<!doctype html>page', 'still serving');
});

test('an unchanged file answers 304 to its validator; a changed file gets a new one', async () => {
  const first = await request('GET /sub/a%20b.js HTTP/1.1');
  assert.ok(first.headers.etag);
  assert.equal((await request(`GET /sub/a%20b.js HTTP/1.1\r\nIf-None-Match: ${first.headers.etag}`)).status, 304);
  writeFileSync(join(root, 'site', 'sub', 'a b.js'), 'changed, longer');
  const changed = await request(`GET /sub/a%20b.js HTTP/1.1\r\nIf-None-Match: ${first.headers.etag}`);
  assert.equal(changed.status, 200);
  assert.equal(changed.body, 'changed, longer');
});
