// The team page's plots in headless Chromium (Debian's chromium through playwright-core): a
// real tipbox-server on a temporary store, analytics sent to it, a login, four drawn plots,
// and no console error or blocked script (the page's Content-Security-Policy holds).
// Usage: node tests/server/team_plots.mjs SERVER_BINARY [--screenshot docs/team-plots.png]
// Exits 77 (skipped) without chromium or playwright-core.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [binary, ...rest] = process.argv.slice(2);
const shotAt = rest.indexOf('--screenshot');
const screenshot = shotAt >= 0 ? rest[shotAt + 1] : '';
const PASSWORD = 'a long team password';

let chromium;
try {
  const require = createRequire(path.join(here, '../web/package.json'));
  ({ chromium } = require('playwright-core'));
} catch {
  console.log('SKIPPED: no playwright-core in tests/web/node_modules (scripts/setup.sh)');
  process.exit(77);
}
let browserPath = '';
for (const name of ['chromium', 'chromium-browser']) {
  try {
    browserPath = execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    break;
  } catch {}
}
if (!browserPath) {
  console.log('SKIPPED: no chromium');
  process.exit(77);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tipbox-team-plots-'));
execFileSync(binary, ['--data-dir', dir, '--set-admin-password'], { input: PASSWORD + '\n' });
const server = spawn(binary, ['--data-dir', dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
let browser;
let failed = false;
try {
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 20000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/serving at (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    server.on('exit', () => reject(new Error('the server ended')));
  });

  // Three players over three days: levels started and passed with their moves, and ad events.
  const day = (back) => new Date(Date.now() - back * 86400000).toISOString();
  const players = ['a', 'b', 'c'].map((c) => c.repeat(32));
  for (const [i, install] of players.entries()) {
    const lines = [];
    for (let level = 1; level <= 3 - i; ++level) {
      lines.push({ time: day(i), kind: 'level', action: 'start', level, moves: 0 });
      lines.push({ time: day(i), kind: 'level', action: 'pass', level, moves: 3 + level + i });
    }
    lines.push({ time: day(i), kind: 'ad', action: 'Show', type: 'Interstitial', network: 'Admob',
      placement: 'Null' });
    const res = await fetch(origin + '/tipbox/analytics', {
      method: 'POST',
      headers: { 'X-Tipbox-Install': install, 'Idempotency-Key': 'plots-test-batch-' + i },
      body: lines.map((l) => JSON.stringify(l)).join('\n') + '\n',
    });
    if (res.status !== 200) throw new Error('the batch was refused: ' + res.status);
  }

  browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  const problems = [];
  // The browser asks for /favicon.ico on its own; the page has none.
  page.on('console', (m) => {
    if (m.type() === 'error' && !/favicon/.test(m.location().url || '')) problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(origin + '/team');
  await page.fill('input[name=name]', 'Plot tester');
  await page.fill('input[name=password]', PASSWORD);
  await Promise.all([page.waitForNavigation(), page.click('button')]);
  await page.waitForSelector('#plots[data-ready=true]', { timeout: 15000 });
  const plots = await page.$$eval('#plots .plot', (boxes) => boxes.map((b) => ({
    id: b.id,
    canvas: !!b.querySelector('canvas'),
    width: b.querySelector('canvas') ? b.querySelector('canvas').width : 0,
    title: (b.querySelector('.u-title') || {}).textContent || '',
  })));
  const ids = plots.map((p) => p.id).join(' ');
  if (ids !== 'plot-players plot-funnel plot-moves plot-ads') throw new Error('plots: ' + ids);
  for (const p of plots) if (!p.canvas || p.width < 300) throw new Error('not drawn: ' + p.id);
  // The funnel's legend shows the reached count at level 1 once hovered; the figures are
  // checked in the C++ suite, here that the page reads them at all.
  const stats = await page.evaluate(async () => (await fetch('/team/stats.json')).json());
  if (stats.funnel.reached[0] !== 3 || stats.funnel.reached[2] !== 1)
    throw new Error('funnel: ' + JSON.stringify(stats.funnel));
  if (problems.length) throw new Error('console: ' + problems.join(' | '));
  if (screenshot) await page.screenshot({ path: screenshot, fullPage: false });
  console.log('team-plots: ok, ' + plots.map((p) => p.title).join(', '));
} catch (e) {
  failed = true;
  console.error('team-plots: FAILED: ' + e.message);
} finally {
  if (browser) await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
