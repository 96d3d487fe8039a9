// Serves a folder on 127.0.0.1 and prints its address: make web-serve, and the browser tests.
// Usage: node tools/serve_web.mjs DIR [PORT]   (PORT 0, the default for tests, takes a free one;
// make web-serve asks for 8080 and takes a free one when that is taken)
// Only files inside DIR are served, by GET or HEAD; nothing is listed or written. A folder asked
// for without its slash is redirected to it (its index.html is served). The browser tests serve
// the site with serve(DIR, 0, { testMode, routes }): `testMode` names the page's test mode in the
// Server-Timing header of every answer (src/hosts/web/page/korvelin-test-mode.js), and `routes`
// answers some paths by the test's own handlers ({ '/path': (req, res) => ... }).
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

import { kTestModeTiming } from '../src/hosts/web/page/korvelin-test-mode.js';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
  '.flight': 'text/plain; charset=utf-8',  // a recorded flight, for ?flight=
};

function isFolder(path) {
  try {
    return statSync(path).isDirectory();
  } catch {
    return false;
  }
}

export function serve(dir, port = 0, { testMode = false, routes = {} } = {}) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    if (testMode) res.setHeader('Server-Timing', kTestModeTiming);
    const route = routes[new URL(req.url, 'http://127.0.0.1').pathname];
    if (route) {
      route(req, res);
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    // A folder named without its slash is sent to the slash, so that the page's own files
    // (named beside it) are found.
    const named = normalize(join(root, path));
    if (!path.endsWith('/') && named.startsWith(root + sep) && isFolder(named)) {
      const url = new URL(req.url, 'http://127.0.0.1');
      res.writeHead(301, { Location: `${url.pathname}/${url.search}` }).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    let size = -1;
    try {
      if (file.startsWith(root + sep)) size = statSync(file).isFile() ? statSync(file).size : -1;
    } catch {
      size = -1;
    }
    if (size < 0) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Content-Length': size,
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2];
  const wanted = Number(process.argv[3] ?? 0);
  if (!dir || !existsSync(dir) || !statSync(dir).isDirectory()) {
    console.error(`serve_web: there is no folder ${dir ?? ''} (make web builds it)`);
    process.exit(2);
  }
  const server = await serve(dir, wanted).catch(() => serve(dir, 0));
  console.log(`KORVELIN: http://127.0.0.1:${server.address().port}/  (Ctrl+C stops)`);
}
