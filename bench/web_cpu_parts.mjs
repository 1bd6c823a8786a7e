// Where the menu screen's CPU goes: all of headless Chromium's processes over a few seconds on
// the menu screen, against the empty requestAnimationFrame page, with parts of the page's work
// taken away or changed in turn, and plain pages that only change a small rectangle of a canvas.
// Usage: node bench/web_cpu_parts.mjs   (after scripts/build-web.sh; EMAG_NATIVE_BUILD as for
// tests/web/run.sh). CASES=0,1,2 runs only those cases (by their place in the list below),
// SECONDS_PER_CASE sets the time measured.
import fs from 'node:fs';
import path from 'node:path';

import {datNames, launchBrowser, makeTempDir, sampleDir, startServer} from
  '../tests/web/harness.mjs';

import {cpuTicks, processTree, ticksPerSecond} from './browser_cpu.mjs';

const seconds = Number(process.env.SECONDS_PER_CASE || 8);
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
const {server, url} = await startServer(fixtures);

async function measure(address, init, prepare) {
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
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
  await browser.close();
  const parts = Object.entries(end.byName).map(([type, ticks]) =>
    `${type} ${((ticks - (start.byName[type] || 0)) / ticksPerSecond / elapsed * 100).toFixed(1)}`);
  return {share: (end.total - start.total) / ticksPerSecond / elapsed, parts, stats};
}

const menus = async (page) => {
  await page.evaluate(() => window.emag.ready);
  await page.keyboard.press('Space');
};
const cases = [
  ['empty rAF page', '/fixtures/empty-raf.html'],
  ['menu screen', '/?issue=/fixtures/menus/', () => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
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
    CanvasRenderingContext2D.prototype.putImageData = function (data, x, y, dx, dy, w, h) {
      first ||= performance.now();
      stats.drawn += drew ? 0 : 1;
      drew = true;
      stats.calls++;
      stats.pixels += (w ?? data.width) * (h ?? data.height);
      return put.call(this, data, x, y, dx, dy, w, h);
    };
  }, menus],
  ['menu screen, nothing drawn', '/?issue=/fixtures/menus/', () => {
    CanvasRenderingContext2D.prototype.putImageData = function () {};
  }, menus],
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
  ['small rect each 2nd refresh, canvas scaled', '/fixtures/rect-scaled-2.html'],
  ['small rect each 2nd refresh, not scaled', '/fixtures/rect-plain-2.html'],
  ['small rect each 2nd refresh, 960x720', '/fixtures/rect-display-size-2.html'],
  ['small rect each refresh, canvas scaled', '/fixtures/rect-scaled-1.html'],
];
const only = process.env.CASES ? process.env.CASES.split(',').map(Number) : null;
for (const [index, [name, address, init, prepare]] of cases.entries()) {
  if (only && !only.includes(index)) continue;
  const {share, parts, stats} = await measure(address, init, prepare);
  console.log(`${name.padEnd(40)} ${(share * 100).toFixed(1).padStart(6)} % of a core  ` +
    `(${parts.join(', ')})${stats ? ' ' + JSON.stringify(stats) : ''}`);
}
server.close();
fs.rmSync(fixtures, {recursive: true, force: true});
