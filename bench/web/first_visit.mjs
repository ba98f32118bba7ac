// A first visit of the built page on a throttled phone link, measured: the first frame the
// page reports, the first screenshot that shows the board, the bytes and requests the server
// answered (until the offline copy is made). Usage:
//   node bench/web/first_visit.mjs [--page build/web/page] [--runs 3] [--mbit 1.6] [--latency 150]
//                                  [--link browser|server]
// --link browser throttles the page's own requests through CDP (the offline worker's fetches
// are not throttled then); --link server paces every answer of the server through one shared
// link, the worker's included, as a phone's link would.
import { chromium } from '../../tests/web/node_modules/playwright-core/index.mjs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from '../../tests/web/png.mjs';
import { startServer } from '../../tests/web/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const pageDir = path.resolve(option('--page', path.join(here, '../../build/web/page')));
const runs = Number(option('--runs', '3'));
const mbit = Number(option('--mbit', '1.6'));
const latency = Number(option('--latency', '150'));
const linkKind = option('--link', 'browser');

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
  .toString().trim();
const launchArgs = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) launchArgs.push('--no-sandbox');

// The board's white tiles in the middle third of the screen: the game's own pixels.
function showsBoard(png) {
  let tiles = 0;
  for (let y = Math.floor(png.height / 3); y < (2 * png.height) / 3; y += 4)
    for (let x = 0; x < png.width; x += 4) {
      const [r, g, b] = png.pixel(x, y);
      if (r > 200 && g > 200 && b > 200) ++tiles;
    }
  return tiles > 500;
}

const server = await startServer(pageDir, linkKind === 'server' ?
  { link: { bytesPerSecond: (mbit * 1e6) / 8, latencyMs: latency } } : {});
const results = [];
try {
  for (let run = 0; run < runs; ++run) {
    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
      args: launchArgs });
    try {
      const ctx = await browser.newContext({ viewport: { width: 390, height: 844 },
        deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      // Nothing leaves 127.0.0.1.
      await ctx.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort());
      const page = await ctx.newPage();
      const cdp = await ctx.newCDPSession(page);
      if (linkKind === 'browser') {
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency,
          downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: (mbit * 1e6) / 8 });
      }
      server.clearLog();
      await page.goto(`http://127.0.0.1:${server.port}/`, { waitUntil: 'commit' });
      await page.waitForFunction(() => window.tipbox && window.tipbox.frames >= 1, null,
        { timeout: 120000, polling: 20 });
      const firstFrameMs = await page.evaluate(() => window.tipbox.firstFrameMs);
      let boardMs = null;
      for (let i = 0; i < 100 && boardMs === null; ++i) {
        const shot = decodePng(await page.screenshot());
        if (showsBoard(shot)) boardMs = await page.evaluate(() => performance.now());
      }
      // The offline copy: wait for the worker, then a moment for its install.
      await page.evaluate(() => Promise.race([navigator.serviceWorker.ready,
        new Promise((r) => setTimeout(r, 60000))]));
      await page.waitForTimeout(1000);
      const log = server.log().filter((r) => r.query !== '?now');
      const counts = {};
      for (const r of log) counts[r.file] = (counts[r.file] || 0) + 1;
      results.push({ firstFrameMs: Math.round(firstFrameMs),
        boardShownMs: boardMs === null ? null : Math.round(boardMs),
        bytes: log.reduce((n, r) => n + r.bytes, 0), requests: counts });
      console.log(JSON.stringify(results[results.length - 1]));
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
const sorted = (k) => results.map((r) => r[k]).filter((v) => v !== null).sort((a, b) => a - b);
for (const k of ['firstFrameMs', 'boardShownMs', 'bytes']) {
  const v = sorted(k);
  if (v.length) console.log(`${k}: min ${v[0]}, median ${v[v.length >> 1]} over ${v.length} runs`);
}
