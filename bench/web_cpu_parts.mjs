// The page's CPU against the floor: all of headless Chromium's processes (no GPU, 960x720) over a
// few seconds, for the reader and for plain pages that show the same pictures the cheapest way.
// By default it measures the goals, in ROUNDS rounds (3) that each run every case in turn in a
// fresh browser, and prints each round, the medians and PASS or FAIL:
//   - the menu screen: at most 1.2 times the two-band floor page (two 360x26 areas 200 lines
//     apart changed at every second refresh, what the menus' pulse does);
//   - an article scrolling at full speed: at most 1.2 times the full-frame floor page (a whole
//     720x400 frame put into the canvas at every refresh);
//   - an article at rest: at most 1.5 % of a core (as before); the empty requestAnimationFrame
//     page for scale.
// CASES=0,1,2 runs instead those cases of the list below (by their place in it): the parts of
// the page's work taken away or changed in turn, the ways of drawing tried, a sketch of the
// reader in a dedicated worker, and small-rectangle pages drawn in different ways (on the page's
// thread or a worker's OffscreenCanvas, from the refresh or a timer, through a bitmaprenderer).
// Usage: node bench/web_cpu_parts.mjs   (after scripts/build-web.sh; EMAG_NATIVE_BUILD as for
// tests/web/run.sh). SECONDS_PER_CASE sets the time measured (8; the scrolling article lasts
// 20 s), DEVICE_PIXEL_RATIO the display's (1), FLOOR the floor pages' query (how they draw),
// SHOT=PREFIX saves a screenshot of each case's page (PREFIX-ADDRESS.png) to check that it
// shows what it should.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {datNames, emagDatBinary, launchBrowser, makeTempDir, root, sampleDir, startServer} from
  '../tests/web/harness.mjs';

import {cpuTicks, processTree, ticksPerSecond} from './browser_cpu.mjs';

const seconds = Number(process.env.SECONDS_PER_CASE || 8);
// The display's devicePixelRatio (DEVICE_PIXEL_RATIO=2: a HiDPI screen), at 960x720 CSS pixels.
const ratio = Number(process.env.DEVICE_PIXEL_RATIO || 1);
const fixtures = makeTempDir('emag-cpu-parts-');
fs.mkdirSync(path.join(fixtures, 'menus'));
for (const name of datNames.filter((name) => name !== 'misc.dat')) {
  fs.copyFileSync(path.join(sampleDir, name), path.join(fixtures, 'menus', name));
}
fs.writeFileSync(path.join(fixtures, 'empty-raf.html'), `<!doctype html><body>
<script>function tick() { requestAnimationFrame(tick); } requestAnimationFrame(tick);</script>`);
// A canvas of the frame's size, shown at `css`, with a small rectangle filled 35 times a second.
for (const [name, css, size] of [['rect-scaled', 'width:960px;height:720px', [720, 400]],
  ['rect-plain', '', [720, 400]], ['rect-display-size', '', [960, 720]]]) {
  for (const every of [2, 1]) {
  fs.writeFileSync(path.join(fixtures, `${name}-${every}.html`), `<!doctype html>
<body style="margin:0;background:#000">
<canvas width="${size[0]}" height="${size[1]}" style="${css}"></canvas>
<script>const c = document.querySelector('canvas').getContext('2d', {alpha: false});
let n = 0; function tick() { if (++n % ${every} === 0) { c.fillStyle = n % 2 ? '#0a0' : '#0b0';
c.fillRect(100, 100, 120, 16); } requestAnimationFrame(tick); } requestAnimationFrame(tick);
</script>`);
  }
}
// More plain pages, each a file of its own (and a worker's script beside it, when it has one).
// paint(every) fills the small rectangle at every `every`-th refresh: n counts the refreshes,
// c is the 2d context.
const paint = (every) => `if (++n % ${every} === 0) { c.fillStyle = n % 2 ? '#0a0' : '#0b0';
  c.fillRect(100, 100, 120, 16); }`;
const scaledCanvas = '<canvas width="720" height="400" style="width:960px;height:720px"></canvas>';
const variants = {
  // A canvas only as large as the rectangle: whether the canvas's size matters.
  'small-canvas-2': {html: '<canvas width="120" height="16" style="width:160px;height:29px">' +
    '</canvas>', script: `const c = document.querySelector('canvas').getContext('2d',
    {alpha: false}); let n = 0; function tick() { ${paint(2).replace('100, 100', '0, 0')}
    requestAnimationFrame(tick); } requestAnimationFrame(tick);`},
  // The canvas handed to a dedicated worker, which draws on its own requestAnimationFrame.
  'worker-rect-2': {html: scaledCanvas, script: `const offscreen =
    document.querySelector('canvas').transferControlToOffscreen();
    const worker = new Worker('worker-rect-2.js'); worker.postMessage(offscreen, [offscreen]);
    const t0 = performance.now(); worker.onmessage = (e) => { window.partStats =
    {'refreshes/s': Math.round(e.data / (performance.now() - t0) * 1000)}; };`,
  worker: `onmessage = (event) => { const c = event.data.getContext('2d', {alpha: false});
    let n = 0; function tick() { ${paint(2)} if (n % 60 === 0) postMessage(n);
    requestAnimationFrame(tick); } requestAnimationFrame(tick); };`},
  // The same with the worker's putImageData of a changed area as large as the menus' pulse.
  'worker-put-2': {html: scaledCanvas, script: `const offscreen =
    document.querySelector('canvas').transferControlToOffscreen();
    const worker = new Worker('worker-put-2.js'); worker.postMessage(offscreen, [offscreen]);`,
  worker: `onmessage = (event) => { const c = event.data.getContext('2d', {alpha: false});
    const image = c.createImageData(720, 400); let n = 0; function tick() {
    if (++n % 2 === 0) { image.data.fill(n % 4 ? 40 : 80); c.putImageData(image, 0, 0, 100, 100,
    360, 26); c.putImageData(image, 0, 0, 100, 300, 360, 26); } requestAnimationFrame(tick); }
    requestAnimationFrame(tick); };`},
  // Both drawn by a worker from a 35 Hz timer, with no requestAnimationFrame loop: a canvas
  // handed to a worker commits what a task drew when the task ends.
  ...Object.fromEntries([['worker-timer-rect', paint(1)], ['worker-timer-put',
    `++n; image.data.fill(n % 2 ? 40 : 80); c.putImageData(image, 0, 0, 100, 100, 360, 26);
    c.putImageData(image, 0, 0, 100, 300, 360, 26);`]].map(([name, draw]) => [name, {
    html: scaledCanvas, script: `const offscreen =
    document.querySelector('canvas').transferControlToOffscreen();
    const worker = new Worker('${name}.js'); worker.postMessage(offscreen, [offscreen]);`,
    worker: `onmessage = (event) => { const c = event.data.getContext('2d', {alpha: false});
    const image = c.createImageData(720, 400); let n = 0;
    setInterval(() => { ${draw} }, 1000 / 35); };`}])),
  // The same on the page's own thread.
  'main-put-2': {html: scaledCanvas, script: `const c = document.querySelector('canvas')
    .getContext('2d', {alpha: false}); const image = c.createImageData(720, 400); let n = 0;
    function tick() { if (++n % 2 === 0) { image.data.fill(n % 4 ? 40 : 80);
    c.putImageData(image, 0, 0, 100, 100, 360, 26); c.putImageData(image, 0, 0, 100, 300, 360,
    26); } requestAnimationFrame(tick); } requestAnimationFrame(tick);`},
  // Paced by the page's requestAnimationFrame, the changed pixels posted to a worker that draws.
  'page-to-worker-put-2': {html: scaledCanvas, script: `const offscreen =
    document.querySelector('canvas').transferControlToOffscreen();
    const worker = new Worker('page-to-worker-put-2.js');
    worker.postMessage(offscreen, [offscreen]); let n = 0; function tick() {
    if (++n % 2 === 0) { const part = new Uint8ClampedArray(360 * 26 * 4).fill(n % 4 ? 40 : 80);
    worker.postMessage([part, part.slice()]); } requestAnimationFrame(tick); }
    requestAnimationFrame(tick);`,
  worker: `let c = null; onmessage = (event) => { if (!c) { c = event.data.getContext('2d',
    {alpha: false}); return; } c.putImageData(new ImageData(event.data[0], 360), 100, 100);
    c.putImageData(new ImageData(event.data[1], 360), 100, 300); };`},
  // The menus' two changed areas (the menu word's pulse and the logo's band): both at every
  // second refresh, only the logo's, or one at each refresh in turn.
  ...Object.fromEntries([['menu-areas-both', 'n % 2 === 0', 'n % 2 === 0'],
    ['menu-areas-logo', 'false', 'n % 2 === 0'], ['menu-areas-in-turn', 'n % 2 === 0',
      'n % 2 === 1']].map(([name, word, logo]) => [name, {html: scaledCanvas,
    script: `const c = document.querySelector('canvas').getContext('2d', {alpha: false});
    const image = c.createImageData(720, 400); let n = 0; function tick() { ++n;
    if (n % 2 === 0) image.data.fill(n % 4 ? 40 : 80);
    if (${word}) c.putImageData(image, 0, 0, 10, 3, 124, 9);
    if (${logo}) c.putImageData(image, 0, 0, 45, 240, 558, 32);
    requestAnimationFrame(tick); } requestAnimationFrame(tick);`}])),
  // An ImageBitmap of an OffscreenCanvas handed to a 'bitmaprenderer' canvas.
  'bitmaprenderer-2': {html: scaledCanvas, script: `const shown =
    document.querySelector('canvas').getContext('bitmaprenderer');
    const offscreen = new OffscreenCanvas(720, 400); const c = offscreen.getContext('2d',
    {alpha: false}); let n = 0; function tick() { if (n % 2 === 1) { ${paint(2)}
    shown.transferFromImageBitmap(offscreen.transferToImageBitmap()); } else ++n;
    requestAnimationFrame(tick); } requestAnimationFrame(tick);`},
  // Drawn from a timer at 35 Hz, with no requestAnimationFrame loop at all.
  'timer-rect': {html: scaledCanvas, script: `const c = document.querySelector('canvas')
    .getContext('2d', {alpha: false}); let n = 0;
    setInterval(() => { ${paint(1)} }, 1000 / 35);`},
  // No canvas: a small element's colour changed at every second refresh.
  'element-colour-2': {html: '<div style="width:160px;height:29px;background:#0a0"></div>',
    script: `const d = document.querySelector('div'); let n = 0; function tick() {
    if (++n % 2 === 0) d.style.background = n % 4 ? '#0a0' : '#0b0';
    requestAnimationFrame(tick); } requestAnimationFrame(tick);`},
};
for (const [name, {html, script, worker}] of Object.entries(variants)) {
  fs.writeFileSync(path.join(fixtures, `${name}.html`), `<!doctype html>
<body style="margin:0;background:#000">${html}<script>${script}</script>`);
  if (worker) fs.writeFileSync(path.join(fixtures, `${name}.js`), worker);
}
// A sketch of the reader in a dedicated worker: the module runs there, paced by the worker's
// requestAnimationFrame, and draws into the page's canvas handed over to it. The page only
// posts the directory and the keys. ?split draws far-apart changed rectangles at
// successive refreshes, ?split-timer does so paced by a 70 Hz timer instead of the refresh,
// ?nothing-drawn draws nothing.
fs.writeFileSync(path.join(fixtures, 'reader-worker.js'),
  fs.readFileSync(path.join(root, 'build-web/wasm/emag-core.js'), 'utf8') + `
onmessage = async (event) => {
  if (event.data.key) {
    const bytes = new TextEncoder().encode(event.data.key + '\\0');
    const pointer = self.module._emag_alloc(bytes.length);
    self.module.HEAPU8.set(bytes, pointer);
    self.module._emag_key_down(pointer, 0, 0);
    self.module._emag_key_up(pointer);
    self.module._emag_free(pointer);
    return;
  }
  const {canvas, directory, wasm} = event.data;
  const c = canvas.getContext('2d', {alpha: false});
  const image = new ImageData(720, 400);
  // With split, far-apart changed rectangles are drawn at successive refreshes, so that the
  // browser's damage (one rectangle around all that changed) stays small.
  let pending = [];
  const area = (r) => r.width * r.height;
  const union = (a, b) => {
    const x = Math.min(a.x, b.x); const y = Math.min(a.y, b.y);
    return {x, y, width: Math.max(a.x + a.width, b.x + b.width) - x,
      height: Math.max(a.y + a.height, b.y + b.height) - y};
  };
  const drawSome = () => {
    if (!pending.length) return;
    let bounds = pending[0];
    let sum = area(bounds);
    const now = [pending[0]];
    const later = [];
    for (const r of pending.slice(1)) {
      const grown = union(bounds, r);
      if (!event.data.split || area(grown) <= 2 * (sum + area(r))) {
        bounds = grown; sum += area(r); now.push(r);
      } else later.push(r);
    }
    if (!event.data.nothingDrawn) {
      for (const {x, y, width, height} of now) c.putImageData(image, 0, 0, x, y, width, height);
    }
    pending = later;
  };
  const module = self.module = await createEmagModule({
    locateFile: () => wasm, print: () => {}, printErr: () => {},
    emagPresent: (rgba, rects) => {
      for (let i = 0; i < rects.length; i += 4) {
        const [x, y, width, height] = rects.subarray(i, i + 4);
        for (let row = y; row < y + height; ++row) {
          const start = (row * 720 + x) * 4;
          image.data.set(rgba.subarray(start, start + width * 4), start);
        }
        pending.push({x, y, width, height});
      }
      drawSome();
      postMessage('frame');
    },
    emagWaitForRefresh: () => new Promise((resolve) => (event.data.timer ? (f) =>
      setTimeout(f, 1000 / 70) : requestAnimationFrame)(() => {
      drawSome();
      resolve();
    })),
  });
  module.FS.mkdir('/issue');
  for (const name of ${JSON.stringify(datNames)}) {
    const response = await fetch(new URL(name, directory));
    if (!response.ok) continue;
    module.FS.writeFile('/issue/' + name, new Uint8Array(await response.arrayBuffer()));
  }
  module.ccall('emag_run', 'number', ['string', 'number', 'string'], ['/issue', 0, 'frame.ini'],
    {async: true});
};`);
fs.writeFileSync(path.join(fixtures, 'reader-worker.html'), `<!doctype html>
<body style="margin:0;background:#000">${scaledCanvas}<script>
const offscreen = document.querySelector('canvas').transferControlToOffscreen();
const worker = new Worker('reader-worker.js');
window.emag = {ready: new Promise((resolve) => { worker.onmessage = resolve; })};
window.emag.ready.then(() => { worker.onmessage = null; });
document.addEventListener('keydown', (event) => worker.postMessage({key: event.code}));
worker.postMessage({split: /split/.test(location.search),
  timer: /timer/.test(location.search),
  nothingDrawn: location.search === '?nothing-drawn', canvas: offscreen,
  directory: new URL('menus/', location.href).href,
  wasm: new URL('/emag-core.wasm', location.href).href}, [offscreen]);
</script>`);
// The goals' fixtures. An issue whose first item is an article as long as the reader shows
// (409 rows), to scroll at full speed for 20 s; its other files are the menus' fixture's.
fs.mkdirSync(path.join(fixtures, 'long'));
for (const name of datNames.filter((name) => !['misc.dat', 'int-art.dat'].includes(name))) {
  fs.copyFileSync(path.join(sampleDir, name), path.join(fixtures, 'long', name));
}
{
  const words = ['alpha', 'beta', 'gamma', 'delta', '=====', '#####', '.oO0Oo.', 'ruler'];
  const lines = Array.from({length: 409}, (_, n) => `|0${'123456789ABCDEF'[n % 15]}line ${n} ` +
    Array.from({length: 9}, (_, k) => words[(n * 7 + k * 3) % words.length]).join(' '));
  fs.writeFileSync(path.join(fixtures, 'long.txt'), lines.join('\n') + '\n');
  execFileSync(emagDatBinary, ['build', path.join(fixtures, 'long', 'int-art.dat'),
    `long=${path.join(fixtures, 'long.txt')}`], {stdio: 'ignore'});
}
// The floor pages draw as the page does: a canvas of the frame's size, shown in the same box
// with the same scaling, drawn with one putImageData a changed area. ?offscreen draws through
// the canvas's OffscreenCanvas (transferControlToOffscreen) on the page's own thread,
// ?pixelated shows it with image-rendering: pixelated, ?sharp holds the frame repeated twice
// each way (1440x800), as the page did at a whole factor of 2.
const floorScript = (draw) => `const query = new URLSearchParams(location.search);
const shown = document.querySelector('canvas');
if (query.has('pixelated')) shown.style.imageRendering = 'pixelated';
const factor = query.has('sharp') ? 2 : 1;
shown.width = 720 * factor; shown.height = 400 * factor;
const target = query.has('offscreen') ? shown.transferControlToOffscreen() : shown;
const c = target.getContext('2d', {alpha: false});
const images = [0, 1].map((k) => { const image = new ImageData(720 * factor, 400 * factor);
  for (let i = 0; i < image.data.length; i += 4) { image.data[i] = (i >> 4) % 256;
    image.data[i + 1] = k * 120; image.data[i + 2] = (i >> 12) % 256; image.data[i + 3] = 255; }
  return image; });
const put = (image, x, y, width, height) => c.putImageData(image, 0, 0, x * factor, y * factor,
  width * factor, height * factor);
let n = 0;
function tick() { ++n; ${draw} requestAnimationFrame(tick); }
requestAnimationFrame(tick);`;
for (const [name, draw] of [
  // The menus' pulse: two 360x26 areas 200 lines apart, at every second refresh.
  ['floor-two-bands', `if (n % 2 === 0) { const image = images[(n >> 1) % 2];
    put(image, 100, 60, 360, 26); put(image, 100, 260, 360, 26); }`],
  // An article scrolling at full speed: the whole frame at every refresh.
  ['floor-full-frame', 'put(images[n % 2], 0, 0, 720, 400);'],
]) {
  fs.writeFileSync(path.join(fixtures, `${name}.html`), `<!doctype html>
<body style="margin:0;background:#000"><canvas style="position:absolute;left:0;top:0;
width:960px;height:720px"></canvas><script>${floorScript(draw)}</script>`);
}
const {server, url} = await startServer(fixtures);

async function measure(address, init, prepare) {
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  if (ratio !== 1) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', {width: 960, height: 720,
      deviceScaleFactor: ratio, mobile: false});
  }
  if (init) await page.addInitScript(init);
  await page.goto(new URL(address, url).href);
  if (prepare) await prepare(page);
  await page.waitForTimeout(2000);
  const start = cpuTicks(processTree(browser.pid()));
  const startMs = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const end = cpuTicks(processTree(browser.pid()));
  const elapsed = (Date.now() - startMs) / 1000;
  const stats = await page.evaluate(() => window.partStats || null);
  if (process.env.SHOT) {
    await page.screenshot({path: `${process.env.SHOT}-${address.replace(/\W/g, '')}.png`});
  }
  await browser.close();
  const parts = Object.entries(end.byName).map(([type, ticks]) =>
    `${type} ${((ticks - (start.byName[type] || 0)) / ticksPerSecond / elapsed * 100).toFixed(1)}`);
  return {share: (end.total - start.total) / ticksPerSecond / elapsed, parts, stats};
}

const menus = async (page) => {
  await page.evaluate(() => window.emag.ready);
  await page.keyboard.press('Space');
};
const scrolling = async (page) => {
  await menus(page);
  await page.waitForTimeout(1500);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => (window.emag.shown() || {}).screen === 'viewer');
  for (let n = 0; n < 4; ++n) await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.emag.shown().velocity === 4);
};
const cases = [
  ['empty rAF page', '/fixtures/empty-raf.html'],
  ['menu screen', '/?issue=/fixtures/menus/', () => {
    const type = OffscreenCanvasRenderingContext2D;
    const put = type.prototype.putImageData;
    // Calls, pixels, and refreshes that drew, a second, from the first frame on.
    const stats = {calls: 0, pixels: 0, drawn: 0, refreshes: 0};
    let first = 0;
    let drew = false;
    const tick = () => {
      if (first) ++stats.refreshes;
      drew = false;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    Object.defineProperty(window, 'partStats', {get: () => {
      const perSecond = (performance.now() - first) / 1000;
      return Object.fromEntries(Object.entries(stats).map(([key, value]) =>
        [key + '/s', Math.round(value / perSecond)]));
    }});
    type.prototype.putImageData = function (data, x, y, dx, dy, w, h) {
      first ||= performance.now();
      stats.drawn += drew ? 0 : 1;
      drew = true;
      stats.calls++;
      stats.pixels += (w ?? data.width) * (h ?? data.height);
      return put.call(this, data, x, y, dx, dy, w, h);
    };
  }, menus],
  ['menu screen, nothing drawn', '/?issue=/fixtures/menus/', () => {
    OffscreenCanvasRenderingContext2D.prototype.putImageData = function () {};
  }, menus],
  // The ways of drawing the page tried against the one it keeps (its canvas's OffscreenCanvas,
  // drawn on the page's thread, smoothed by the browser): the canvas drawn itself, and shown
  // with image-rendering: pixelated.
  ['article scrolling', '/?issue=/fixtures/long/', null, scrolling],
  ...[['menu screen', menus], ['article scrolling', scrolling]].flatMap(([name, prepare]) => [
    [`${name}, the canvas drawn itself`, prepare === menus ? '/?issue=/fixtures/menus/'
      : '/?issue=/fixtures/long/', () => {
      delete HTMLCanvasElement.prototype.transferControlToOffscreen;
    }, prepare],
    [`${name}, pixelated`, prepare === menus ? '/?issue=/fixtures/menus/'
      : '/?issue=/fixtures/long/', () => {
      document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = '.emag-screen{image-rendering:pixelated}';
        document.head.appendChild(style);
      });
    }, prepare]]),
  // The floor pages drawn each way.
  ...['two-bands', 'full-frame'].flatMap((name) => ['', 'offscreen', 'pixelated',
    'offscreen&pixelated', 'offscreen&sharp'].map((query) =>
    [`${name} floor${query ? ', ' + query : ''}`, `/fixtures/floor-${name}.html?${query}`])),
  ['menu screen, canvas not scaled by CSS', '/?issue=/fixtures/menus/', () => {
    document.addEventListener('DOMContentLoaded', () => {
      const style = document.createElement('style');
      style.textContent = '.emag-screen{width:720px!important;height:400px!important}';
      document.head.appendChild(style);
    });
  }, menus],
  ['menu screen, desynchronized context', '/?issue=/fixtures/menus/', () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, options) {
      return get.call(this, type, {...options, desynchronized: true});
    };
  }, menus],
  ['menu screen, willReadFrequently', '/?issue=/fixtures/menus/', () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, options) {
      return get.call(this, type, {...options, willReadFrequently: true});
    };
  }, menus],
  ['menu screen, reader in a worker (sketch)', '/fixtures/reader-worker.html', null, menus],
  ['menu screen, in a worker, far parts in turn', '/fixtures/reader-worker.html?split', null,
    menus],
  ['menu screen, in a worker, a 70 Hz timer, far parts in turn',
    '/fixtures/reader-worker.html?split-timer', null, menus],
  ['menu screen, in a worker, nothing drawn', '/fixtures/reader-worker.html?nothing-drawn',
    null, menus],
  ['small rect each 2nd refresh, canvas scaled', '/fixtures/rect-scaled-2.html'],
  ['small rect each 2nd refresh, not scaled', '/fixtures/rect-plain-2.html'],
  ['small rect each 2nd refresh, 960x720', '/fixtures/rect-display-size-2.html'],
  ['small rect each refresh, canvas scaled', '/fixtures/rect-scaled-1.html'],
  ['small rect each 2nd refresh, small canvas', '/fixtures/small-canvas-2.html'],
  ['small rect 35 times a second, timer', '/fixtures/timer-rect.html'],
  ['small rect each 2nd refresh, bitmaprenderer', '/fixtures/bitmaprenderer-2.html'],
  ['element colour each 2nd refresh', '/fixtures/element-colour-2.html'],

  ['menus-sized put each 2nd refresh, main', '/fixtures/main-put-2.html'],
  ['menu areas each 2nd refresh', '/fixtures/menu-areas-both.html'],
  ['menu logo area each 2nd refresh', '/fixtures/menu-areas-logo.html'],
  ['menu areas in turn', '/fixtures/menu-areas-in-turn.html'],
  ['small rect each 2nd refresh, worker', '/fixtures/worker-rect-2.html'],
  ['menus-sized put each 2nd refresh, worker', '/fixtures/worker-put-2.html'],
  ['small rect 35 times a second, worker timer', '/fixtures/worker-timer-rect.html'],
  ['menus-sized put 35 times a second, worker timer', '/fixtures/worker-timer-put.html'],
  ['menus-sized put each 2nd refresh, to worker', '/fixtures/page-to-worker-put-2.html'],
  // The reader on an article that stays still: after a second it sleeps through frames on a
  // timer instead of running on every refresh.
  ['an article at rest', '/?issue=/fixtures/menus/', null, async (page) => {
    await menus(page);
    await page.waitForTimeout(3000);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(1500);
  }],
];
// The goals: the reader against the floor pages, all of them measured in each round, in turn,
// each in a fresh browser; the medians of the rounds decide.
// The floors draw as the page does at this ratio: at 2 the page's canvas holds the frame
// repeated twice each way.
const floorQuery = process.env.FLOOR ?? (ratio === 2 ? 'offscreen&sharp' : 'offscreen');
const atRest = cases.find(([name]) => name === 'an article at rest');
const goalCases = [
  ['empty', 'empty rAF page', '/fixtures/empty-raf.html'],
  ['twoBands', 'two-band floor page', `/fixtures/floor-two-bands.html?${floorQuery}`],
  ['menus', 'menu screen', '/?issue=/fixtures/menus/', null, menus],
  ['fullFrame', 'full-frame floor page', `/fixtures/floor-full-frame.html?${floorQuery}`],
  ['scroll', 'article scrolling at full speed', '/?issue=/fixtures/long/', null, scrolling],
  ['rest', atRest[0], ...atRest.slice(1)],
];
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const only = process.env.CASES ? process.env.CASES.split(',').map(Number) : null;
if (!only) {
  const rounds = Number(process.env.ROUNDS || 3);
  const shares = Object.fromEntries(goalCases.map(([key]) => [key, []]));
  for (let round = 1; round <= rounds; ++round) {
    for (const [key, name, address, init, prepare] of goalCases) {
      const {share, parts} = await measure(address, init, prepare);
      shares[key].push(share * 100);
      console.log(`round ${round} ${name.padEnd(32)} ${(share * 100).toFixed(2).padStart(6)} % ` +
        `of a core  (${parts.join(', ')})`);
    }
  }
  const ratios = (key, floor) => shares[key].map((share, n) => share / shares[floor][n]);
  const range = (values, digits) => `${Math.min(...values).toFixed(digits)} to ` +
    `${Math.max(...values).toFixed(digits)}`;
  console.log(`\nmedians of ${rounds} rounds of ${seconds} s, % of a core (range):`);
  for (const [key, name] of goalCases) {
    console.log(`  ${name.padEnd(32)} ${median(shares[key]).toFixed(2).padStart(6)}  ` +
      `(${range(shares[key], 2)})`);
  }
  let failed = false;
  const goal = (name, value, limit, detail) => {
    failed ||= value > limit;
    console.log(`${name.padEnd(44)} ${value.toFixed(2).padStart(6)}  goal <= ${limit}  ` +
      `${value <= limit ? 'PASS' : 'FAIL'}  (${detail})`);
  };
  for (const [key, floor, name] of [['menus', 'twoBands', 'menus / two-band floor'],
    ['scroll', 'fullFrame', 'scrolling / full-frame floor']]) {
    const each = ratios(key, floor);
    goal(name, median(each), 1.2, `rounds ${range(each, 2)}`);
  }
  goal('an article at rest, % of a core', median(shares.rest), 1.5,
    `rounds ${range(shares.rest, 2)}`);
  server.close();
  fs.rmSync(fixtures, {recursive: true, force: true});
  process.exit(failed ? 1 : 0);
}
// ROUNDS (1) rounds of the cases asked for, in turn.
for (let round = 1; round <= Number(process.env.ROUNDS || 1); ++round) {
  for (const [index, [name, address, init, prepare]] of cases.entries()) {
    if (!only.includes(index)) continue;
    const {share, parts, stats} = await measure(address, init, prepare);
    console.log(`${name.padEnd(40)} ${(share * 100).toFixed(1).padStart(6)} % of a core  ` +
      `(${parts.join(', ')})${stats ? ' ' + JSON.stringify(stats) : ''}`);
  }
}
server.close();
fs.rmSync(fixtures, {recursive: true, force: true});
