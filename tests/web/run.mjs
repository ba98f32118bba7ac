// The page in headless Chromium on a phone viewport with touch: first frame, levels won by
// swipes, the sound button, what a reload keeps, the offline copy, and no console errors.
// Usage: node tests/web/run.mjs [--page build/web/page] [--screenshot docs/web-phone.png]
//        [--screenshot-zh docs/web-phone-zh.png] [--screenshot-narrow docs/web-phone-360.png]
//        [--screenshot-landscape docs/web-phone-landscape.png]
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';
import { startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const pageDir = path.resolve(option('--page', path.join(here, '../../build/web/page')));
const kitDir = path.resolve(option('--kits', path.join(pageDir, '../kit-tests')));
const screenshotPath = option('--screenshot', '');
const chineseShotPath = option('--screenshot-zh', '');
const narrowShotPath = option('--screenshot-narrow', '');
const landscapeShotPath = option('--screenshot-landscape', '');
const sharedShotPath = option('--screenshot-shared', '');
const dailyShotPath = option('--screenshot-daily', '');

// The phone: an iPhone-sized portrait viewport at three device pixels per CSS pixel.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
// Where the sound button sits on the canvas (top-left anchored, 120 across, y from the top).
const SOUND_BUTTON = { x: 250, yFromTop: 130 };
// The link the game shares (content/settings.json's storeURL).
const STORE_URL = JSON.parse(fs.readFileSync(path.join(here, '../../content/settings.json'),
  'utf8')).storeURL;
// Where level 1's tip writes its words (left of its ">>"), in canvas units: the tip is anchored
// to the bottom, so its rows count from there.
const TIP_WORDS = { left: 200, right: 720, topFromBottom: 500, bottomFromBottom: 380 };
// The gold mode's way in (main screen) and its way home, both anchored to the top left.
const GOLD_BUTTON = { x: 110, yFromTop: 290 };
const HOME_BUTTON = { x: 110, yFromTop: 130 };
// Phones of three shapes (CSS pixels) on which the page must fill the screen.
const SHAPES = [{ width: 390, height: 844 }, { width: 360, height: 800 }, { width: 412, height: 915 }];

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup.sh --web installs it)');
}

const failures = [];
const measured = {};
async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    console.log(`web-test: ok   ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    failures.push(name);
    console.log(`web-test: FAIL ${name}: ${e && e.message ? e.message : e}`);
  }
}
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

const state = (page) => page.evaluate(() => {
  const s = window.tipbox || {};
  return { frames: s.frames || 0, level: s.level, passes: s.passes || 0, rolls: s.rolls || 0,
    volume: s.volume,
    takesInput: !!s.takesInput, firstFrameMs: s.firstFrameMs };
});

async function waitFor(page, what, predicate, timeout = 20000) {
  const t0 = Date.now();
  for (;;) {
    const s = await state(page);
    if (predicate(s)) return s;
    if (Date.now() - t0 > timeout) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(s)}`);
    await page.waitForTimeout(30);
  }
}

async function open(page, url) {
  await page.goto(url);
  return waitFor(page, 'the game to run', (s) => s.frames >= 1 && s.takesInput);
}

// A finger drag across the canvas, the way a phone reports it.
const STEP = { R: [1, 0], L: [-1, 0], U: [0, -1], D: [0, 1] };
async function touchSwipe(cdp, dir, from = { x: 195, y: 560 }) {
  const [dx, dy] = STEP[dir];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
  for (let i = 1; i <= 6; ++i)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ x: from.x + dx * 14 * i, y: from.y + dy * 14 * i }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
async function touchTap(cdp, at) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
async function mouseSwipe(page, dir, from = { x: 195, y: 560 }) {
  const [dx, dy] = STEP[dir];
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx * 80, from.y + dy * 80, { steps: 6 });
  await page.mouse.up();
}
const KEYS = { R: ['ArrowRight', 'KeyD'], L: ['ArrowLeft', 'KeyA'], U: ['ArrowUp', 'KeyW'],
  D: ['ArrowDown', 'KeyS'] };

// Plays the moves one at a time, each once the block takes input again, then waits for the pass.
async function play(page, moves, send) {
  const before = await state(page);
  for (let i = 0; i < moves.length; ++i) {
    await waitFor(page, `the block to take move ${i + 1}`, (s) => s.takesInput);
    await send(moves[i], i);
    await waitFor(page, `roll ${i + 1}`, (s) => s.rolls > before.rolls + i, 5000);
  }
  return waitFor(page, 'the pass', (s) => s.passes > before.passes);
}

// The centre of a shown button by its name, as the page reports it (canvas units, y from the
// top); a test then taps there as a finger would.
async function waitForButton(page, name, timeout = 10000) {
  const t0 = Date.now();
  for (;;) {
    const at = await page.evaluate((n) => window.tipbox && window.tipbox.button ?
      window.tipbox.button(n) : null, name);
    if (at) return at;
    if (Date.now() - t0 > timeout) throw new Error(`no shown button ${name}`);
    await page.waitForTimeout(50);
  }
}
async function waitForNoButton(page, name, timeout = 10000) {
  const t0 = Date.now();
  while (await page.evaluate((n) => window.tipbox.button(n), name)) {
    if (Date.now() - t0 > timeout) throw new Error(`the button ${name} stays`);
    await page.waitForTimeout(50);
  }
}

// The canvas's shape in canvas units as the game laid it out for this screen.
const canvasShape = (page) => page.evaluate(() => (window.tipbox && window.tipbox.canvas) ||
  { width: 1080, height: 1920 });

// A canvas point (y from the top) in CSS pixels of the page; the canvas takes the screen's
// shape, and bars are only left where it does not.
async function canvasToPage(page, x, yFromTop) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const c = await canvasShape(page);
  const scale = Math.min(box.width / c.width, box.height / c.height);
  const ox = box.left + (box.width - c.width * scale) / 2;
  const oy = box.top + (box.height - c.height * scale) / 2;
  return { x: ox + x * scale, y: oy + yFromTop * scale };
}

// What the first frame must show: the board's tiles, the level title's ink, the dark hole.
// Bands in canvas units: the title 80..180 from the top, the board about the screen's middle.
function checkFirstFrame(png, shape, cssWidth = 390, cssHeight = 844) {
  const { width, height, pixel } = png;
  expect(width === cssWidth * 3 && height === cssHeight * 3, `screenshot is ${width}x${height}`);
  const unit = height / shape.height;  // pixels per canvas unit
  const mid = shape.height / 2;
  let tiles = 0, ink = 0, dark = 0;
  const colours = new Set();
  for (let y = 0; y < height; y += 3) {
    for (let x = 0; x < width; x += 3) {
      const [r, g, b] = pixel(x, y);
      colours.add((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
      const cy = y / unit;
      const board = cy > mid - 290 && cy < mid + 190;
      if (board && r > 200 && g > 200 && b > 200) ++tiles;
      if (cy > 80 && cy < 180 && r < 70 && g < 80 && b < 110 && b > r) ++ink;
      if (board && r < 40 && g < 40 && b < 40) ++dark;
    }
  }
  expect(colours.size > 40, `only ${colours.size} colours: the canvas looks empty`);
  expect(tiles > 2000, `only ${tiles} tile pixels in the board's band`);
  expect(ink > 200, `only ${ink} ink pixels where the level title is`);
  expect(dark > 50, `only ${dark} dark pixels where the hole is`);
}

const stats = (xs) => {
  if (!xs.length) return null;
  const s = [...xs].sort((a, b) => a - b);
  const mean = s.reduce((a, b) => a + b, 0) / s.length;
  return { n: s.length, mean: +mean.toFixed(2), median: +s[s.length >> 1].toFixed(2),
    p95: +s[Math.floor(s.length * 0.95)].toFixed(2), max: +s[s.length - 1].toFixed(2) };
};

const server = await startServer(pageDir);
const base = `http://127.0.0.1:${server.port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tipbox-web-'));
const launchArgs = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) launchArgs.push('--no-sandbox');
// A persistent profile, so storage and the offline copy live across reloads as on a phone.
const context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(),
  headless: true, args: launchArgs, ...PHONE });
// Nothing leaves 127.0.0.1: the shipped settings name no server (content/settings.json leaves
// the addresses unset), so any request for another address is refused and noted.
const elsewhere = [];
await context.route((url) => url.hostname !== '127.0.0.1', (route) => {
  elsewhere.push(route.request().url());
  return route.abort();
});
const page = context.pages()[0] || await context.newPage();
const errors = [];
let phase = 'online';
page.on('console', (m) => {
  if (m.type() === 'error') errors.push(`${phase}: ${m.text()}`);
});
page.on('pageerror', (e) => errors.push(`${phase}: uncaught ${e.message}`));
const cdp = await context.newCDPSession(page);

// A port nothing listens on: Chrome refuses low ones itself, so a free high one.
async function closedPort() {
  const s = await startServer(kitDir, { kitRoutes: true });
  const port = s.port;
  s.close();
  return port;
}

try {
  // The kits on their own origin, so their storage never mixes with the game's.
  const kitServer = await startServer(kitDir, { kitRoutes: true });
  const kitBase = `http://127.0.0.1:${kitServer.port}/`;
  const refused = `http://127.0.0.1:${await closedPort()}/`;
  const kitPage = await context.newPage();
  const kitErrors = [];
  kitPage.on('pageerror', (e) => kitErrors.push(e.stack || e.message));
  const runKits = async (phase) => {
    const q = new URLSearchParams({ phase, base: kitBase, refused });
    await kitPage.goto(`${kitBase}?${q}`);
    await kitPage.waitForFunction(() => window.kitTest && window.kitTest.done, null, { timeout: 30000 });
    return kitPage.evaluate(() => window.kitTest.results);
  };
  let kitResults = [];
  await check('the web kits run in the browser', async () => {
    kitResults = [...await runKits('write'), ...await runKits('read')];
    expect(kitErrors.length === 0, kitErrors.join('; '));
    expect(kitResults.length > 10, `only ${kitResults.length} results`);
  });
  for (const r of kitResults)
    await check(`kit ${r.name}`, async () => expect(r.ok, r.detail || 'failed'));
  await kitPage.close();
  kitServer.close();

  // A first visit on a slow phone link, in a browser of its own (nothing cached): the first
  // frame shows the game, each file comes once (the worker fills its cache from the HTTP cache).
  await check('a first visit on a slow link downloads each file once', async () => {
    const browser = await chromium.launch({ executablePath: findChromium(), headless: true,
      args: launchArgs });
    try {
      const ctx = await browser.newContext(PHONE);
      const p = await ctx.newPage();
      const c = await ctx.newCDPSession(p);
      await c.send('Network.enable');
      // 1.6 Mbit/s down, 750 kbit/s up, 150 ms: a phone's slow 3G-like link.
      await c.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
        downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      server.clearLog();
      const t0 = Date.now();
      await p.goto(base);
      const s = await waitFor(p, 'the first frame', (st) => st.frames >= 1, 60000);
      const shot = await p.screenshot();
      measured.slowFirstFrameMs = Math.round(s.firstFrameMs);
      measured.slowFirstFrameWallMs = Date.now() - t0;
      // The very first frame is the game: the board, the title, the hole, not a black cover.
      checkFirstFrame(decodePng(shot), await canvasShape(p));
      const ready = await p.evaluate(async () => {
        const reg = await Promise.race([navigator.serviceWorker.ready,
          new Promise((r) => setTimeout(() => r(null), 30000))]);
        return !!(reg && reg.active);
      });
      expect(ready, 'the offline copy was not made');
      await p.waitForTimeout(500);
      const log = server.log().filter((r) => r.query !== '?now');
      measured.slowFirstVisitBytes = log.reduce((n, r) => n + r.bytes, 0);
      const counts = {};
      for (const r of log) counts[r.file] = (counts[r.file] || 0) + 1;
      measured.slowFirstVisitRequests = counts;
      const twice = Object.entries(counts).filter(([, n]) => n > 1);
      expect(twice.length === 0, `fetched more than once: ${JSON.stringify(twice)}`);
      for (const f of ['index.html', 'tipbox.js', 'tipbox.wasm', 'tipbox.data'])
        expect(counts[f] === 1, `${f} was fetched ${counts[f] || 0} times`);
      // The worker's cache holds the page's files for an offline visit.
      const cached = await p.evaluate(async () => {
        const keys = await caches.keys();
        const c = await caches.open(keys.find((k) => k.startsWith('tipbox-')));
        return (await c.keys()).map((r) => new URL(r.url).pathname);
      });
      for (const f of ['/', '/tipbox.js', '/tipbox.wasm', '/tipbox.data'])
        expect(cached.includes(f), `${f} is not in the offline copy (${cached.join(', ')})`);
      await ctx.close();
    } finally {
      await browser.close();
    }
  });

  await check('the first frame is drawn', async () => {
    const t0 = Date.now();
    await page.goto(base);
    const s = await waitFor(page, 'the first frame', (s) => s.frames >= 1);
    measured.firstFrameMs = s.firstFrameMs;
    measured.firstFrameWallMs = Date.now() - t0;
    // The first frame is already the game: no black cover fading in.
    checkFirstFrame(decodePng(await page.screenshot()), await canvasShape(page));
    await page.waitForTimeout(300);
    const shot = await page.screenshot();
    checkFirstFrame(decodePng(shot), await canvasShape(page));
    expect(s.level === 1, `a fresh page shows level ${s.level}`);
    if (screenshotPath) fs.writeFileSync(screenshotPath, shot);
  });

  await check('the canvas is sharp within its pixel budget and follows the window', async () => {
    const size = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, window.scrollY];
    });
    // At 3x the drawing buffer stops at 2 pixels per CSS pixel (780 x 1688, 1.3 million).
    let [w, h, scroll] = await size();
    expect(w === 780 && h === 1688, `canvas ${w}x${h}, want 780x1688 (2x of 390x844)`);
    await page.setViewportSize({ width: 844, height: 390 });  // turned to landscape
    await page.waitForTimeout(300);
    [w, h] = await size();
    expect(w === 1688 && h === 780, `after rotation canvas ${w}x${h}`);
    // In a tab on its side the phone asks to be turned upright.
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    expect(turn === 'flex', `in landscape the turn card is ${turn}`);
    if (landscapeShotPath) fs.writeFileSync(landscapeShotPath, await page.screenshot());
    await page.setViewportSize(PHONE.viewport);
    await page.waitForTimeout(300);
    [w, h, scroll] = await size();
    expect(w === 780 && h === 1688 && scroll === 0, `back in portrait ${w}x${h}, scrolled ${scroll}`);
    const upright = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    expect(upright === 'none', `upright the turn card is ${upright}`);
    // A resized canvas starts blank: the idle game must still draw it again.
    checkFirstFrame(decodePng(await page.screenshot()), await canvasShape(page));
  });

  await check('the game fills the screen of three phones, no bars', async () => {
    try {
      for (const v of SHAPES) {
        await page.setViewportSize(v);
        await page.waitForTimeout(400);
        const shot = await page.screenshot();
        if (narrowShotPath && v.width === 360) fs.writeFileSync(narrowShotPath, shot);
        const png = decodePng(shot);
        const shape = await canvasShape(page);
        const want = v.height / v.width * 1080;
        expect(Math.abs(shape.height - want) < 2 && shape.width === 1080,
          `at ${v.width}x${v.height} the canvas is ${shape.width}x${shape.height}`);
        // A bar is a row of the page's black (or the renderer's black clear) all across.
        const blackRow = (y) => {
          for (let x = 0; x < png.width; x += 4) {
            const [r, g, b] = png.pixel(x, y);
            if (r > 8 || g > 8 || b > 8) return false;
          }
          return true;
        };
        for (const y of [0, 1, 2, 5, png.height - 6, png.height - 3, png.height - 1])
          expect(!blackRow(y), `at ${v.width}x${v.height} row ${y} is a black bar`);
        checkFirstFrame(png, shape, v.width, v.height);
      }
    } finally {
      await page.setViewportSize(PHONE.viewport);
      await page.waitForTimeout(300);
    }
  });

  await check('the HUD keeps inside the safe area, and its round buttons are 48 px targets', async () => {
    // The skin button (bottom left) is shown once its feature is introduced.
    await page.evaluate(() => localStorage.setItem('tipbox:hasSkin', 'i:2'));
    await open(page, base);
    const sound = async () => (await waitForButton(page, 'SoundBtn'));
    const before = await sound();
    // A notch of 47 CSS px at the top, a home bar of 34 at the bottom.
    await page.evaluate(() => {
      document.documentElement.style.setProperty('--tb-safe-top', '47px');
      document.documentElement.style.setProperty('--tb-safe-bottom', '34px');
      window.dispatchEvent(new Event('resize'));
    });
    try {
      const unit = 1080 / 390;  // canvas units per CSS pixel
      const t0 = Date.now();
      let after = await sound();
      while (Math.abs(after.yFromTop - before.yFromTop - 47 * unit) > 2 && Date.now() - t0 < 3000) {
        await page.waitForTimeout(50);
        after = await sound();
      }
      expect(Math.abs(after.yFromTop - before.yFromTop - 47 * unit) <= 2,
        `the sound button moved from ${before.yFromTop} to ${after.yFromTop} for a 47 px inset`);
      expect(after.x === before.x, 'the sound button moved sideways');
      const skin = await waitForButton(page, 'SkinBtn');
      const c = await canvasShape(page);
      expect(c.height - skin.yFromTop >= 190 + 34 * unit - 2, `the skin button at ${skin.yFromTop}` +
        ` of ${c.height} sits in the home bar's inset`);
      // A tap 23 CSS px from the sound button's centre (outside its 43 px drawing) still
      // reaches it: its target is 48 px across on a 360 px phone, more on this one.
      const v0 = (await state(page)).volume;
      const at = await canvasToPage(page, after.x, after.yFromTop);
      await touchTap(cdp, { x: at.x + 23, y: at.y });
      await waitFor(page, 'the sound switched by a tap beside the drawing', (s) => s.volume !== v0, 3000);
      await touchTap(cdp, { x: at.x, y: at.y + 23 });
      await waitFor(page, 'the sound switched back', (s) => s.volume === v0, 3000);
    } finally {
      await page.evaluate(() => {
        document.documentElement.style.removeProperty('--tb-safe-top');
        document.documentElement.style.removeProperty('--tb-safe-bottom');
        window.dispatchEvent(new Event('resize'));
      });
    }
  });

  await check('?language=ChineseSimplified draws the Chinese tip', async () => {
    // The tip's light ink, pixel by pixel, in each language.
    const ink = async (language) => {
      await open(page, `${base}?language=${language}`);
      await page.waitForTimeout(300);
      const png = decodePng(await page.screenshot());
      const c = await canvasShape(page);
      const a = await canvasToPage(page, TIP_WORDS.left, c.height - TIP_WORDS.topFromBottom);
      const b = await canvasToPage(page, TIP_WORDS.right, c.height - TIP_WORDS.bottomFromBottom);
      const k = PHONE.deviceScaleFactor;
      const lit = new Set();
      for (let y = Math.round(a.y * k); y < Math.round(b.y * k); ++y)
        for (let x = Math.round(a.x * k); x < Math.round(b.x * k); ++x) {
          const [r, g, bl] = png.pixel(x, y);
          if (r > 190 && g > 190 && bl > 190) lit.add(y * png.width + x);
        }
      return { lit, png };
    };
    const zh = await ink('ChineseSimplified');
    if (chineseShotPath) fs.writeFileSync(chineseShotPath, await page.screenshot());
    const en = await ink('English');
    let differ = 0;
    for (const i of zh.lit) if (!en.lit.has(i)) ++differ;
    expect(zh.lit.size > 3000, `only ${zh.lit.size} lit pixels where the Chinese tip's words are`);
    expect(differ > zh.lit.size / 2, `the Chinese tip looks like the English one (${differ} of ` +
      `${zh.lit.size} pixels apart)`);
  });

  await check('sound starts with the first touch, the music with it', async () => {
    const audio = () => page.evaluate(() => {
      const a = window.Module && window.Module.tbAudio;
      return { ctx: a && a.ctx ? a.ctx.state : null, voices: a ? Object.keys(a.voices).length : -1 };
    });
    const before = await audio();
    expect(before.ctx === null && before.voices === 0, `before any touch: ${JSON.stringify(before)}`);
    await touchTap(cdp, { x: 195, y: 780 });  // open sky under the board
    const t0 = Date.now();
    let after = await audio();
    while ((after.ctx !== 'running' || after.voices < 1) && Date.now() - t0 < 3000) {
      await page.waitForTimeout(50);
      after = await audio();
    }
    expect(after.ctx === 'running' && after.voices >= 1, `after a touch: ${JSON.stringify(after)}`);
  });

  const levels = [
    { name: 'level 1 is won by two touch swipes right', level: 1, moves: 'RR',
      send: (d) => touchSwipe(cdp, d) },
    { name: 'level 1 is won by the arrow key and D', level: 1, moves: 'RR',
      send: (d, i) => page.keyboard.press(KEYS[d][i % 2]) },
    { name: 'level 1 is won by two mouse drags right', level: 1, moves: 'RR',
      send: (d) => mouseSwipe(page, d) },
  ];
  for (const c of levels) {
    await check(c.name, async () => {
      // ?level=N is the desktop's --level (stored as the current level).
      const s = await open(page, `${base}?test-level=${c.level}`);
      expect(s.level === c.level, `the page shows level ${s.level}`);
      const t0 = Date.now();
      await play(page, c.moves, c.send);
    });
  }

  await check('level 1 by two swipes, the pass panel\'s Next, level 2 by right, right, down, down',
    async () => {
      const s = await open(page, `${base}?test-level=1`);
      expect(s.level === 1, `the page shows level ${s.level}`);
      await play(page, 'RR', (d) => touchSwipe(cdp, d));
      // The pass panel, then its button as a finger taps it.
      const next = await waitForButton(page, 'NextLevelBtn');
      await touchTap(cdp, await canvasToPage(page, next.x, next.yFromTop));
      await waitForNoButton(page, 'NextLevelBtn');
      const two = await waitFor(page, 'level 2 taking swipes', (s) => s.level === 2 && s.takesInput);
      expect(two.level === 2, `after Next the page shows level ${two.level}`);
      const t0 = Date.now();
      await play(page, 'RRDD', (d) => touchSwipe(cdp, d));
      measured.rollFrameWorkMs = stats(await page.evaluate(() => window.tipbox.rollFrameMs));
      measured.rollFrameIntervalMs = stats(await page.evaluate(() => window.tipbox.rollIntervalMs));
      measured.rollWonInMs = Date.now() - t0;
    });

  await check('a #level=CODE link opens its level, won by touch; a damaged code changes nothing',
    async () => {
      // Level 9's code (tipbox-levels solve --code content/Resources/LevelData.txt 9) and
      // its best way, on a player at level 5.
      const code = '073HR000000D90F4', way = 'RDLURRDLL';
      await open(page, `${base}?test-level=5#level=${code}`);
      await waitFor(page, 'the shared level', (s) => s.level === 0 && s.takesInput);
      if (sharedShotPath) {
        await page.waitForTimeout(600);  // the load's cover has faded
        fs.writeFileSync(sharedShotPath, await page.screenshot());
      }
      await play(page, way, (d) => touchSwipe(cdp, d));
      const back = await waitForButton(page, 'BackToLevelBtn');
      await touchTap(cdp, await canvasToPage(page, back.x, back.yFromTop));
      const home = await waitFor(page, 'level 5 again', (s) => s.level === 5 && s.takesInput);
      expect(home.level === 5, `after the way back the page shows level ${home.level}`);

      await open(page, `${base}?test-level=5#level=073HR000000D90F5`);
      await page.waitForTimeout(300);
      const still = await state(page);
      expect(still.level === 5, `a damaged code: the page shows level ${still.level}`);
    });

  await check('the daily card offers the day\'s level once the page\'s date is known; Play opens it',
    async () => {
      // The date comes from the page's own server (its Date header); the page has no threads,
      // so the level is made a little in each frame's time before the card offers it.
      await open(page, `${base}?test-level=5`);
      const at = await waitForButton(page, 'DailyPlayBtn', 60000);
      measured.dailyMadeFrameWorkMs = stats(await page.evaluate(() => window.tipbox.frameMs));
      if (dailyShotPath) fs.writeFileSync(dailyShotPath, await page.screenshot());
      await touchTap(cdp, await canvasToPage(page, at.x, at.yFromTop));
      await waitFor(page, 'the day\'s level', (s) => s.level === 0 && s.takesInput);
      await open(page, `${base}`);
      const after = await state(page);
      expect(after.level === 5, `after the daily level the saved level is ${after.level}`);
    });

  await check('the Share button goes to the browser\'s share sheet with the store link', async () => {
    // Past level 7 the home screen offers Share or Rate, by a random pick: the first seed (the
    // desktop's --seed) that offers Share. Level 9: level 8 asks for a review first.
    let at = null;
    for (let seed = 1; seed <= 12 && !at; ++seed) {
      await open(page, `${base}?test-level=9&seed=${seed}`);
      at = await page.evaluate(() => window.tipbox.button('HomeUIShareBtn'));
    }
    expect(at, 'no seed from 1 to 12 offers the Share button on level 9');
    await page.evaluate(() => {
      window.sharedCalls = [];
      navigator.share = (data) => {
        window.sharedCalls.push(data);
        return Promise.resolve();
      };
    });
    await touchTap(cdp, await canvasToPage(page, at.x, at.yFromTop));
    await page.waitForFunction(() => window.sharedCalls.length > 0, null, { timeout: 5000 });
    const calls = await page.evaluate(() => window.sharedCalls);
    expect(calls.length === 1 && calls[0].url === STORE_URL,
      `shared ${JSON.stringify(calls)}, want one share of ${STORE_URL}`);
    await waitForNoButton(page, 'HomeUIShareBtn');
  });

  await check('a tap on the sound button switches the sound off and on', async () => {
    // A pass counts the level and puts the pass panel over the HUD: start on level 2 afresh.
    await open(page, `${base}?test-level=2`);
    const at = await canvasToPage(page, SOUND_BUTTON.x, SOUND_BUTTON.yFromTop);
    const before = (await state(page)).volume;
    expect(before === 1, `the sound starts at ${before}`);
    await touchTap(cdp, at);
    await waitFor(page, 'the sound off', (s) => s.volume === 0, 3000);
    await touchTap(cdp, at);
    await waitFor(page, 'the sound on', (s) => s.volume === 1, 3000);
    await touchTap(cdp, at);
    await waitFor(page, 'the sound off again', (s) => s.volume === 0, 3000);
  });

  await check('a reload keeps the level and the sound setting', async () => {
    // The plain address: the level comes from the store, not the address.
    const s = await open(page, base);
    expect(s.level === 2, `after the reload the level is ${s.level}, want 2`);
    expect(s.volume === 0, `after the reload the sound level is ${s.volume}, want 0`);
    measured.heapBytes = await page.evaluate(() => window.tipbox.heapBytes);
    measured.usedHeapBytes = await page.evaluate(() => window.tipbox.usedHeapBytes);
  });

  await check('a plain ?level=N link keeps the saved level', async () => {
    const s = await open(page, `${base}?level=7`);
    expect(s.level === 2, `?level=7 showed level ${s.level}; the saved level is 2`);
    const again = await open(page, base);
    expect(again.level === 2, `after ?level=7 a plain visit shows level ${again.level}`);
  });

  await check('the IQ panel\'s Ranking opens the leaderboard with the local score', async () => {
    await page.evaluate(() => localStorage.setItem('tipbox:hasIQ', 'i:2'));
    await open(page, base);
    const iq = await waitForButton(page, 'IQBtn');
    await touchTap(cdp, await canvasToPage(page, iq.x, iq.yFromTop));
    const rank = await waitForButton(page, 'IQRankBtn');
    await touchTap(cdp, await canvasToPage(page, rank.x, rank.yFromTop));
    await waitForButton(page, 'CloseBtn');
    const texts = await page.evaluate(() => window.tipbox.texts('LeaderboardPanel'));
    expect(texts && texts.includes('Leaderboard'), `the panel shows ${JSON.stringify(texts)}`);
    expect(texts.includes('Best') && texts.includes('Latest'),
      `no rows of local scores: ${JSON.stringify(texts)}`);
    // The back button closes the leaderboard, then the IQ panel under it; the game stays.
    const url = page.url();
    await page.evaluate(() => history.back());
    await waitForNoButton(page, 'CloseBtn');
    await waitForButton(page, 'CloseIQUIBtn');
    await page.evaluate(() => history.back());
    await waitForNoButton(page, 'CloseIQUIBtn');
    await waitFor(page, 'the board taking swipes', (s) => s.takesInput);
    expect(page.url() === url, `the back left the page for ${page.url()}`);
    // A panel closed by its own button leaves no history entry behind it.
    await touchTap(cdp, await canvasToPage(page, iq.x, iq.yFromTop));
    const close = await waitForButton(page, 'CloseIQUIBtn');
    const depth = await page.evaluate(() => history.length);
    await touchTap(cdp, await canvasToPage(page, close.x, close.yFromTop));
    await waitForNoButton(page, 'CloseIQUIBtn');
    await page.waitForTimeout(300);
    const standing = await page.evaluate(() => history.state && history.state.tipboxPanel);
    expect(!standing, `the closed panel's history entry stands (${depth} entries)`);
  });

  await check('a hidden page stops the music and the game clock, and both come back', async () => {
    await open(page, base);
    await touchTap(cdp, { x: 195, y: 780 });  // sound needs a touch first
    const look = () => page.evaluate(() => ({ ctx: window.Module.tbAudio.ctx &&
      window.Module.tbAudio.ctx.state, time: window.tipbox.gameTime, paused: window.tipbox.paused }));
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true,
        get: () => (h ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    let t0 = Date.now(), a = await look();
    while (a.ctx !== 'running' && Date.now() - t0 < 3000) {
      await page.waitForTimeout(50);
      a = await look();
    }
    expect(a.ctx === 'running', `the sound is ${a.ctx} before hiding`);
    await setHidden(true);
    try {
      await page.waitForTimeout(300);
      const hid = await look();
      // A frame keeps the picture moving (the star spins): the clock must still stand.
      await touchSwipe(cdp, 'R');
      await page.waitForTimeout(700);
      const later = await look();
      expect(hid.ctx === 'suspended', `hidden, the sound is ${hid.ctx}`);
      expect(hid.paused && later.time === hid.time,
        `hidden, game time went from ${hid.time} to ${later.time}`);
    } finally {
      await setHidden(false);
    }
    t0 = Date.now();
    let back = await look();
    while ((back.ctx !== 'running' || back.paused) && Date.now() - t0 < 3000) {
      await page.waitForTimeout(50);
      back = await look();
    }
    expect(back.ctx === 'running' && !back.paused, `shown again: ${JSON.stringify(back)}`);
  });

  await check('offline, a reload still plays', async () => {
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i)
        await new Promise((r) => setTimeout(r, 50));
    });
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    expect(controlled, 'the service worker does not control the page');
    phase = 'offline';
    await context.setOffline(true);
    try {
      const s = await open(page, base);
      expect(s.level === 2, `offline the level is ${s.level}`);
      await play(page, 'RRDD', (d) => touchSwipe(cdp, d));
    } finally {
      await context.setOffline(false);
      phase = 'online';
    }
  });

  await check('a lost WebGL context comes back with the game on the same level', async () => {
    // The offline run passed level 2, so the game is on level 3 now.
    const { level } = await open(page, base);
    const reloaded = page.waitForEvent('load', { timeout: 15000 });
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const ext = gl.getExtension('WEBGL_lose_context');
      ext.loseContext();
      setTimeout(() => ext.restoreContext(), 200);
    });
    await reloaded;
    const s = await waitFor(page, 'the game after the context came back', (s) => s.frames >= 1 && s.takesInput);
    expect(s.level === level, `after the context came back the level is ${s.level}, want ${level}`);
  });

  await check('garbled stored values fall back to their defaults', async () => {
    await page.evaluate(() => {
      localStorage.setItem('tipbox:UIShowLevelCount', 'i:2x');
      localStorage.setItem('tipbox:volume', 'f:nan');
      localStorage.setItem('tipbox:canHaptic', 'no tag at all');
    });
    const warnings = [];
    const listen = (m) => { if (m.type() === 'warning') warnings.push(m.text()); };
    page.on('console', listen);
    try {
      const s = await open(page, base);
      expect(s.level === 1 && s.volume === 1, `level ${s.level}, sound ${s.volume}: want the defaults`);
      expect(warnings.some((w) => w.includes('could not be read')), 'no warning about the store');
      await play(page, 'RR', (d) => touchSwipe(cdp, d));
    } finally {
      page.off('console', listen);
    }
  });

  await check('a tab closed on the pass panel keeps its reward, paid once on the next visit', async () => {
    // The main tab leaves the game, so only the tab under test writes the storage.
    await page.goto('about:blank');
    const stored = (p, key) => p.evaluate((k) => localStorage.getItem(k), key);
    const num = (v) => (v && v.startsWith('i:') ? parseInt(v.slice(2), 10) : 0);
    const tab = await context.newPage();
    let stars = 0;
    let owed = 0;
    try {
      await open(tab, `${base}?test-level=1`);  // ?level is ignored: the stored level stays
      // A record left by an earlier check is paid as the page starts.
      stars = num(await stored(tab, 'tipbox:starCount'));
      expect(await stored(tab, 'tipbox:pendingStarReward') === null, 'a record is left after the start');
      await play(tab, 'RR', (d, i) => tab.keyboard.press(KEYS[d][i % 2]));
      await waitForButton(tab, 'NextLevelBtn');  // the pass panel, its reward drawn and shown
      owed = num(await stored(tab, 'tipbox:pendingStarReward'));
      expect(owed >= 10 && owed <= 19, `the pass panel's record holds ${owed}`);
    } finally {
      await tab.close();
    }
    const again = await context.newPage();
    try {
      const s = await open(again, base);
      expect(s.level === 2, `the next visit is on level ${s.level}, want 2`);
      const paid = num(await stored(again, 'tipbox:starCount'));
      expect(paid === stars + owed, `stars ${paid} after the visit, want ${stars} + ${owed}`);
      expect(await stored(again, 'tipbox:pendingStarReward') === null, 'the record is still there');
      await again.reload();
      await waitFor(again, 'the game to run', (s) => s.frames >= 1 && s.takesInput);
      const twice = num(await stored(again, 'tipbox:starCount'));
      expect(twice === paid, `a second visit made it ${twice}: paid twice`);
    } finally {
      await again.close();
    }
  });

  await check('the gold mode opens from the main screen, plays, and leads home again', async () => {
    // Main level 3, so its level tells it from the gold mode's 1 and 2.
    const main = await open(page, `${base}?test-level=3`);
    expect(main.level === 3, `the main game shows level ${main.level}`);
    await touchTap(cdp, await canvasToPage(page, GOLD_BUTTON.x, GOLD_BUTTON.yFromTop));
    await waitFor(page, 'the gold mode on its level 1', (s) => s.level === 1 && s.takesInput);
    await play(page, 'RR', (d) => touchSwipe(cdp, d));
    await new Promise((r) => setTimeout(r, 1500));  // the pass panel comes up
    const collect = await waitForButton(page, 'NextLevelBtn');
    await touchTap(cdp, await canvasToPage(page, collect.x, collect.yFromTop));
    await waitFor(page, 'gold level 2', (s) => s.level === 2 && s.takesInput);
    await touchTap(cdp, await canvasToPage(page, HOME_BUTTON.x, HOME_BUTTON.yFromTop));
    const back = await waitFor(page, 'the main game again', (s) => s.level === main.level &&
      s.takesInput && s.frames > 0);
    expect(back.level === main.level, `back on level ${back.level}, want ${main.level}`);
  });

  await check('the pass panel by keys alone: an arrow shows the ring, Enter takes Next', async () => {
    await open(page, `${base}?test-level=1`);
    await play(page, 'RR', (d) => page.keyboard.press(KEYS[d][0]));
    await waitForButton(page, 'NextLevelBtn');
    // The first arrow shows the ring on the panel's first button in reading order (the level's
    // share button, above Next); the second takes it down to Next.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const two = await waitFor(page, 'level 2 after Enter', (s) => s.level === 2 && s.takesInput);
    expect(two.level === 2, `after Enter the page shows level ${two.level}`);
  });

  await check('a challenge\'s clock stands while the page is hidden and goes on after', async () => {
    await page.evaluate(() => {
      for (const [k, v] of [['specialLevelIsReward', 'i:0'], ['hasSciBox', 'i:1'],
        ['hasIQ', 'i:2'], ['hasSkin', 'i:2']]) localStorage.setItem(`tipbox:${k}`, v);
    });
    const s0 = await open(page, `${base}?test-level=12`);
    const clock = async () => Number(await page.evaluate(() => window.tipbox.texts('TimeCountText')));
    // The first move starts the clock (level 12 starts up, up, left, left, down, right).
    await page.keyboard.press('ArrowUp');
    await waitFor(page, 'the first roll', (s) => s.rolls > s0.rolls, 5000);
    await page.waitForTimeout(1500);
    const before = await clock();
    expect(before > 0 && before < 20, `the clock shows ${before} after 1.5 s of a challenge`);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true,
        get: () => (h ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    let hidden;
    try {
      await page.waitForTimeout(200);
      hidden = await clock();
      await page.waitForTimeout(2500);
      const later = await clock();
      expect(later === hidden, `hidden, the clock went from ${hidden} to ${later}`);
    } finally {
      await setHidden(false);
    }
    await page.waitForTimeout(2500);
    const back = await clock();
    expect(back < hidden && back >= hidden - 3, `shown again, the clock went from ${hidden} to ${back}`);
    const s = await state(page);
    expect(!s.paused, 'the game stayed paused');
  });

  await check('the system\'s reduced motion is taken up, and the rules play the same', async () => {
    await cdp.send('Emulation.setEmulatedMedia',
      { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    try {
      const s = await open(page, `${base}?test-level=1`);
      const on = await page.evaluate(() => window.tipbox.reducedMotion);
      expect(on === true, `with prefers-reduced-motion the game's setting is ${on}`);
      await play(page, 'RR', (d) => touchSwipe(cdp, d));
      const next = await waitForButton(page, 'NextLevelBtn');
      await touchTap(cdp, await canvasToPage(page, next.x, next.yFromTop));
      await waitFor(page, 'level 2', (t) => t.level === 2 && t.takesInput);
      expect(s.level === 1, `the page showed level ${s.level}`);
    } finally {
      await cdp.send('Emulation.setEmulatedMedia', { features: [] });
    }
    await open(page, `${base}?test-level=1`);
    const off = await page.evaluate(() => window.tipbox.reducedMotion);
    expect(off === false, `without the wish the setting is ${off}`);
  });

  await check('screen readers hear the level and the pass, and find the panel\'s buttons', async () => {
    await open(page, `${base}?test-level=1`);
    const live = () => page.evaluate(() => {
      const el = document.getElementById('a11y-live');
      return el ? { text: el.textContent, role: el.getAttribute('role'),
        polite: el.getAttribute('aria-live') } : null;
    });
    const waitLive = async (what, test) => {
      const t0 = Date.now();
      let l = await live();
      while (!(l && test(l.text)) && Date.now() - t0 < 8000) {
        await page.waitForTimeout(50);
        l = await live();
      }
      expect(l && test(l.text), `${what}: the live region says ${JSON.stringify(l)}`);
      return l;
    };
    const board = await waitLive('the board', (t) => t === 'Level 1');
    expect(board.polite === 'polite' && board.role === 'status', `the region is ${JSON.stringify(board)}`);
    await play(page, 'RR', (d) => touchSwipe(cdp, d));
    await waitLive('the pass', (t) => t.startsWith('Level complete!') && /\d/.test(t));
    const labels = await page.evaluate(() =>
      [...document.querySelectorAll('#a11y-buttons button')].map((b) => b.textContent));
    expect(labels.some((l) => l.startsWith('Next level')), `the buttons are ${JSON.stringify(labels)}`);
    // The real button, focused and pressed with Enter as a reader's user does, presses the
    // game's (the page leaves the keys to the browser while one has the focus).
    await page.evaluate(() => [...document.querySelectorAll('#a11y-buttons button')]
      .find((b) => b.textContent.startsWith('Next level')).focus());
    await page.keyboard.press('Enter');
    await waitFor(page, 'level 2 after the reader\'s button', (t) => t.level === 2 && t.takesInput);
    await waitLive('the next level', (t) => t === 'Level 2');
  });

  await check('no request leaves the machine (no placeholder server is asked)', async () => {
    expect(elsewhere.length === 0, `asked for ${elsewhere.join(', ')}`);
  });

  await check('no console errors', async () => {
    expect(errors.length === 0, `${errors.length} error(s):\n  ${errors.join('\n  ')}`);
  });
} finally {
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

measured.bundle = server.sizes();
console.log('web-test: measured ' + JSON.stringify(measured));
if (failures.length) {
  console.log(`web-test: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('web-test: all checks passed');
