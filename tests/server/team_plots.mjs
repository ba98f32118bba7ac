// The team page's plots in headless Chromium (Debian's chromium through playwright-core): a
// real tipbox-server on a temporary store, analytics sent to it, a login, four drawn plots,
// and no console error or blocked script (the page's Content-Security-Policy holds).
// Usage: node tests/server/team_plots.mjs SERVER_BINARY [--screenshot docs/team-plots.png]
//        [--game TIPBOX_BINARY]
// With --game the figures come from the real game instead of made-up lines: installs play
// scripted runs of the first levels against the server (some stopping early, one falling) and
// send their level lines at their next start. Exits 77 (skipped) without chromium or
// playwright-core.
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
const gameAt = rest.indexOf('--game');
const gameBinary = gameAt >= 0 ? rest[gameAt + 1] : '';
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

// The scripted ways through the first levels (the trace check's moves), each run by one install.
const WAYS = ['RR', 'RRDD; wait 1.2', 'RDDR; wait 1.2', 'DRRD; wait 1.2', 'RRDDLL; wait 1.2'];
const RUNS = [
  { levels: 5 }, { levels: 5 }, { levels: 4 }, { levels: 3 }, { levels: 3, fall: 'L' },
  { levels: 2 }, { levels: 2, fall: 'U' }, { levels: 1 },
];

async function sendMadeUpLines(origin) {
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
}

// Installs of the real game play their runs against the server; a second start sends the
// lines the first left (again, a few times, when a run ends before its answer came).
async function playTheGame(origin) {
  for (const [i, run] of RUNS.entries()) {
    const data = path.join(dir, 'game-' + i);
    let script = WAYS.slice(0, run.levels).join('; tap NextLevelBtn; ');
    // A run that stops early falls off the next level once, then leaves.
    if (run.fall) script += '; tap NextLevelBtn; ' + run.fall + run.fall + run.fall + '; wait 3';
    const game = (args) => execFileSync(gameBinary, ['--headless', '--data-dir', data,
      '--server', origin, '--online', ...args], { stdio: 'ignore' });
    game(['--level', '1', '--script', script]);
    // Sent when the log holds no pass of the run any more (a later start logs only its own).
    for (let tries = 0; tries < 30; ++tries) {
      game(['--frames', '600']);
      const left = fs.readFileSync(path.join(data, 'analytics.jsonl'), 'utf8');
      if (!/"action":"(pass|fail)"/.test(left) && !fs.existsSync(path.join(data, 'analytics.batch')))
        break;
    }
  }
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

  if (gameBinary) await playTheGame(origin);
  else await sendMadeUpLines(origin);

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
  // A run's furthest level: its last pass, or the level it fell from after it.
  const far = (r) => r.levels + (r.fall ? 1 : 0);
  const want = gameBinary ? [RUNS.length, RUNS.filter((r) => far(r) >= 3).length] : [3, 1];
  if (stats.funnel.reached[0] !== want[0] || stats.funnel.reached[2] !== want[1])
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
