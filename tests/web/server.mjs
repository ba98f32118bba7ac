// A static server for the built page on 127.0.0.1 (a free port), with the page's MIME types;
// with `kitRoutes`, also the answers the web kits' checks ask for under /kit/.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png' };
const PARTS = ['index.html', 'tipbox.js', 'tipbox.wasm', 'tipbox.data', 'sw.js', 'manifest.webmanifest'];

// Answers that end each way a request can end: body, HTTP error, over the cap, silence.
function kitRoute(rel, res) {
  switch (rel) {
    case '/kit/ok':
      res.writeHead(200, { 'Content-Type': 'text/plain', 'X-Kit': 'yes' }).end('hello');
      return true;
    case '/kit/missing':
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('no such thing');
      return true;
    case '/kit/fail':
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end('broken');
      return true;
    case '/kit/big':
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 5000 }).end('x'.repeat(5000));
      return true;
    case '/kit/stream': {
      res.writeHead(200, { 'Content-Type': 'text/plain' });  // chunked: no length announced
      let n = 0;
      const t = setInterval(() => {
        if (res.destroyed || ++n > 10) {
          clearInterval(t);
          res.end();
        } else {
          res.write('y'.repeat(500));
        }
      }, 20);
      return true;
    }
    case '/kit/silent':
      setTimeout(() => res.destroy(), 10000);
      return true;
    case '/kit/trickle': {
      // A byte every 200 ms of an announced 400: never slow enough for the low-speed limit.
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 400 });
      let n = 0;
      const t = setInterval(() => {
        if (res.destroyed || ++n > 400) {
          clearInterval(t);
          res.end();
        } else {
          res.write('t');
        }
      }, 200);
      return true;
    }
    case '/kit/stall':
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.write('0123456789');
      setTimeout(() => res.destroy(), 10000);
      return true;
    default:
      return false;
  }
}

// One slow link shared by every answer: `bytesPerSecond` in all and `latencyMs` before each
// answer starts, so parallel downloads slow each other as on a phone's link.
function makeLink({ bytesPerSecond, latencyMs = 0 }) {
  let freeAt = 0;  // when the link has sent everything queued so far (ms)
  const chunk = 16 * 1024;
  return (res, body) => {
    setTimeout(() => {
      let sent = 0;
      const next = () => {
        if (res.destroyed) return;
        if (sent >= body.length) {
          res.end();
          return;
        }
        const part = body.subarray(sent, sent + chunk);
        sent += part.length;
        const now = Date.now();
        freeAt = Math.max(freeAt, now) + (part.length * 1000) / bytesPerSecond;
        setTimeout(() => res.write(part, next), Math.max(0, freeAt - now));
      };
      next();
    }, latencyMs);
  };
}

export function startServer(root, { kitRoutes = false, link = null } = {}) {
  const send = link ? makeLink(link) : null;
  root = path.resolve(root);
  const parts = kitRoutes ? ['index.html'] : PARTS;
  // Every file answered: which, how many bytes of body, for the first-visit checks.
  const log = [];
  for (const p of parts)
    if (!fs.existsSync(path.join(root, p))) throw new Error(`${p} is not in ${root}: run make web`);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (kitRoutes && kitRoute(rel, res)) return;
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the page's folder, and no dot files.
    if (!file.startsWith(root + path.sep) || path.basename(file).startsWith('.') ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    log.push({ file: path.relative(root, file), query: new URL(req.url, 'http://x').search,
      bytes: req.method === 'HEAD' ? 0 : body.length });
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-cache' });
    if (send && req.method !== 'HEAD') send(res, body);
    else res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        port: server.address().port,
        log: () => log.slice(),
        clearLog: () => { log.length = 0; },
        close: () => {
          server.closeAllConnections();
          server.close();
        },
        // Bytes of each part of the page, whole and gzip'd as a server would send them.
        sizes: () => Object.fromEntries(PARTS.map((p) => {
          const b = fs.readFileSync(path.join(root, p));
          return [p, { bytes: b.length, gzip: zlib.gzipSync(b, { level: 9 }).length }];
        })),
      });
    });
  });
}
