// A static server for the built page on 127.0.0.1 (a free port), with the page's MIME types.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png' };
const PARTS = ['index.html', 'tipbox.js', 'tipbox.wasm', 'tipbox.data', 'sw.js', 'manifest.webmanifest'];

export function startServer(root) {
  root = path.resolve(root);
  for (const p of PARTS)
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
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the page's folder, and no dot files.
    if (!file.startsWith(root + path.sep) || path.basename(file).startsWith('.') ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-cache' });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        port: server.address().port,
        close: () => server.close(),
        // Bytes of each part of the page, whole and gzip'd as a server would send them.
        sizes: () => Object.fromEntries(PARTS.map((p) => {
          const b = fs.readFileSync(path.join(root, p));
          return [p, { bytes: b.length, gzip: zlib.gzipSync(b, { level: 9 }).length }];
        })),
      });
    });
  });
}
