// The browser page served by tipbox-server (--web-root, opened with ?server) sends its
// analytics and its scores to the server like the desktop: the events it logs arrive in the
// store, and the IQ its panel reports is stored, signed by the page's install.
// Usage: node tests/server/web_uploads.mjs SERVER_BINARY PAGE_DIR   (77: skipped)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [binary, pageDir] = process.argv.slice(2);
const PASSWORD = 'a long team password';
let chromium;
try {
  ({ chromium } = createRequire(path.join(here, '../web/package.json'))('playwright-core'));
} catch {
  console.log('SKIPPED: no playwright-core in tests/web/node_modules');
  process.exit(77);
}
if (!pageDir || !fs.existsSync(path.join(pageDir, 'tipbox.wasm'))) {
  console.log('SKIPPED: no browser build (make web)');
  process.exit(77);
}
const browserPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser || true'])
  .toString().trim();
if (!browserPath) {
  console.log('SKIPPED: no chromium');
  process.exit(77);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tipbox-web-uploads-'));
execFileSync(binary, ['--data-dir', dir, '--set-admin-password'], { input: PASSWORD + '\n' });
const server = spawn(binary, ['--data-dir', dir, '--port', '0', '--web-root', pageDir],
  { stdio: ['ignore', 'pipe', process.env.SHOW_LOG ? 'inherit' : 'ignore'] });
let browser;
let failed = false;
try {
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    setTimeout(() => reject(new Error('the server did not start')), 20000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/serving at (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve(m[1]);
    });
  });
  const login = await fetch(origin + '/team/login', {
    method: 'POST', redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: 'password=' + encodeURIComponent(PASSWORD),
  });
  const cookie = (login.headers.get('set-cookie') || '').split(';')[0];
  const stats = async () => (await fetch(origin + '/team/stats.json', { headers: { Cookie: cookie } })).json();

  browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
  const page = await browser.newPage({ viewport: { width: 390, height: 844 } });
  if (process.env.SHOW_LOG) page.on('console', (m) => console.log('page: ' + m.text()));
  await page.goto(origin + '/?server');
  // The game logs its start ("login") at once; the uploader sends it with its next look.
  let players = 0;
  // The uploader looks at an empty log once a minute: the start comes just after its first look.
  for (let i = 0; i < 200 && players === 0; ++i) {
    await new Promise((r) => setTimeout(r, 500));
    players = (await stats()).players.reduce((a, b) => a + b, 0);
  }
  if (players !== 1) throw new Error('no batch from the page reached the server');
  console.log('web-uploads: ok, the page\'s analytics reached the server');

  // The IQ panel reports the player's IQ when it opens: the page's scores kit registers the
  // install, signs the score and sends it.
  await page.evaluate(() => localStorage.setItem('tipbox:hasIQ', 'i:2'));
  await page.goto(origin + '/?server');
  let iq = null;
  for (let i = 0; i < 200 && !iq; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    iq = await page.evaluate(() => window.tipbox && window.tipbox.button ? window.tipbox.button('IQBtn') : null);
  }
  if (!iq) throw new Error('no IQ button on the page');
  const at = await page.evaluate(([x, yFromTop]) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const c = (window.tipbox && window.tipbox.canvas) || { width: 1080, height: 1920 };
    const scale = Math.min(r.width / c.width, r.height / c.height);
    return { x: r.left + (r.width - c.width * scale) / 2 + x * scale,
      y: r.top + (r.height - c.height * scale) / 2 + yFromTop * scale };
  }, [iq.x, iq.yFromTop]);
  await page.mouse.click(at.x, at.y);
  const board = async () => (await fetch(origin + '/tipbox/leaderboard?board=tipbox_iq')).json();
  let top = [];
  for (let i = 0; i < 120 && top.length === 0; ++i) {
    await new Promise((r) => setTimeout(r, 250));
    top = (await board()).top;
  }
  if (top.length !== 1) throw new Error('no score from the page reached the server');
  // The stored score is the install's own: the page's id finds it as its place.
  const install = await page.evaluate(() => (localStorage.getItem('tipbox:Install.id') || '').slice(2));
  const mine = await (await fetch(origin + '/tipbox/leaderboard?board=tipbox_iq&install=' + install)).json();
  if (!mine.you || mine.you.score !== top[0].score || mine.you.score < 10)
    throw new Error('the stored score is not the page\'s: ' + JSON.stringify(mine));
  console.log('web-uploads: ok, the page\'s IQ ' + mine.you.score + ' is stored on the server');
} catch (e) {
  failed = true;
  console.error('web-uploads: FAILED: ' + e.message);
} finally {
  if (browser) await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
