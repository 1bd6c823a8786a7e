// The web page's goals, measured on the page that scripts/build-web.sh built:
//   - the download, emag.js and emag-core.wasm, compressed with gzip (goal: <= 350 KB);
//   - navigation to the first frame on localhost, the median of 5 fresh loads (goal: <= 300 ms);
//   - the scan-out of a frame in WebAssembly (Node) against native (goal: <= 2.5x);
//   - the CPU of all of headless Chromium's processes over 10 s on the menu screen against a page
//     that only runs an empty requestAnimationFrame loop (goal: <= 1.5x).
// And, for the record, what Asyncify costs: the reader's machine on virtual time in WebAssembly
// with and without its instrumentation, and the size of the two modules.
// Usage: node bench/web_bench.mjs NATIVE_SCANOUT_TIMING WASM_BUILD_DIR   (bench/web_bench.sh)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {datNames, launchBrowser, makeTempDir, sampleDir, site, startServer} from
  '../tests/web/harness.mjs';

import {cpuTicks, processTree, ticksPerSecond} from './browser_cpu.mjs';

const [nativeTiming, wasmDir] = process.argv.slice(2);
const wasmTiming = path.join(wasmDir, 'emag_scanout_timing.js');
const seconds = Number(process.env.SECONDS_PER_CASE || 10);
let failed = false;

function report(name, value, unit, goal, pass) {
  failed ||= !pass;
  console.log(`${name.padEnd(44)} ${value.toFixed(2).padStart(9)} ${unit.padEnd(7)} ` +
    `goal ${goal.padEnd(12)} ${pass ? 'PASS' : 'FAIL'}`);
}

// 1. The download.
const gzipped = ['emag.js', 'emag-core.wasm'].map((name) =>
  zlib.gzipSync(fs.readFileSync(path.join(site, name)), {level: 9}).length);
const downloadKb = (gzipped[0] + gzipped[1]) / 1024;
report('download (script + module, gzip -9)', downloadKb, 'KB', '<= 350 KB', downloadKb <= 350);
console.log(`  emag.js ${(gzipped[0] / 1024).toFixed(1)} KB, emag-core.wasm ` +
  `${(gzipped[1] / 1024).toFixed(1)} KB`);

// 2. Navigation to the first frame: the first putImageData of the page, on the clock that
// starts at navigation.
const fixtures = makeTempDir('emag-bench-');
// The menus without the intro: a key brings them up at once when misc.dat is missing.
fs.mkdirSync(path.join(fixtures, 'menus'));
for (const name of datNames.filter((name) => name !== 'misc.dat')) {
  fs.copyFileSync(path.join(sampleDir, name), path.join(fixtures, 'menus', name));
}
fs.writeFileSync(path.join(fixtures, 'empty-raf.html'), `<!doctype html><body>
<script>function tick() { requestAnimationFrame(tick); } requestAnimationFrame(tick);</script>`);
const {server, url} = await startServer(fixtures);

const times = [];
{
  const browser = await launchBrowser();
  for (let n = 0; n < 5; ++n) {
    const page = await browser.context.newPage();
    // The page draws through its canvas's OffscreenCanvas where the browser has one.
    await page.addInitScript(() => {
      for (const type of [CanvasRenderingContext2D, OffscreenCanvasRenderingContext2D]) {
        const put = type.prototype.putImageData;
        type.prototype.putImageData = function (...args) {
          if (window.firstFrameMs === undefined) window.firstFrameMs = performance.now();
          return put.apply(this, args);
        };
      }
    });
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrameMs !== undefined);
    times.push(await page.evaluate(() => window.firstFrameMs));
    await page.close();
  }
  await browser.close();
}
times.sort((a, b) => a - b);
const firstFrame = times[Math.floor(times.length / 2)];
report('navigation to first frame (median of 5)', firstFrame, 'ms', '<= 300 ms', firstFrame <= 300);
console.log(`  loads: ${times.map((t) => t.toFixed(0)).join(', ')} ms`);

// 3. The scan-out, natively and in WebAssembly, one after the other.
function timing(command, args) {
  const out = execFileSync(command, args, {encoding: 'utf8'});
  return Number(/scanout_us_per_frame ([\d.]+)/.exec(out)[1]);
}
const nativeUs = timing(nativeTiming, ['3000']);
const wasmUs = timing(process.execPath, ['--no-experimental-fetch', wasmTiming, '3000']);
report('scan-out, WebAssembly / native', wasmUs / nativeUs, 'x', '<= 2.5x', wasmUs / nativeUs <= 2.5);
console.log(`  native ${nativeUs.toFixed(1)} us, WebAssembly ${wasmUs.toFixed(1)} us a frame`);

// What Asyncify costs the machine, and the module's size.
{
  const run = (name) => {
    const out = execFileSync(process.execPath, ['--no-experimental-fetch',
      path.join(wasmDir, name + '.js'), sampleDir, '20000'], {encoding: 'utf8'});
    return Number(/machine_us_per_frame ([\d.]+)/.exec(out)[1]);
  };
  const size = (name) => zlib.gzipSync(fs.readFileSync(path.join(wasmDir, name + '.wasm')),
    {level: 9}).length / 1024;
  const plain = run('emag_machine_timing_plain');
  const instrumented = run('emag_machine_timing');
  console.log(`Asyncify: the reader on virtual time ${plain.toFixed(2)} us a frame without, ` +
    `${instrumented.toFixed(2)} us with (${((instrumented / plain - 1) * 100).toFixed(0)} % ` +
    `slower); module ${size('emag_machine_timing_plain').toFixed(0)} KB gzip without, ` +
    `${size('emag_machine_timing').toFixed(0)} KB with`);
}

// 4. CPU of the browser's processes.
async function browserCpu(address, prepare) {
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  await page.goto(new URL(address, url).href);
  await prepare(page);
  await page.waitForTimeout(2000);
  const start = cpuTicks(processTree(browser.pid())).total;
  const startMs = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const spent = cpuTicks(processTree(browser.pid())).total - start;
  const share = spent / ticksPerSecond / ((Date.now() - startMs) / 1000);
  await browser.close();
  return share;
}
const emptyShare = await browserCpu('/fixtures/empty-raf.html', async () => {});
const menuShare = await browserCpu('/?issue=/fixtures/menus/', async (page) => {
  await page.evaluate(() => window.emag.ready);
  await page.keyboard.press('Space');
});
report('menu screen CPU / empty rAF page CPU', menuShare / emptyShare, 'x', '<= 1.5x',
  menuShare / emptyShare <= 1.5);
console.log(`  menu screen ${(menuShare * 100).toFixed(1)} % of a core, empty rAF page ` +
  `${(emptyShare * 100).toFixed(1)} %, over ${seconds} s each`);

server.close();
fs.rmSync(fixtures, {recursive: true, force: true});
process.exit(failed ? 1 : 0);
