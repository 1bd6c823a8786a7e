// The page in a reader's hand: its loading state on a slow line, the compressed files its server
// sends, a focus that Tab never steals, the fast-forward, a new start after the exit screen,
// accessible names (axe-core's WCAG 2 A and AA rules) and a phone's narrow screen.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, test} from 'node:test';
import zlib from 'node:zlib';

import {comparePngs, emagBinary, headlessShots, launchBrowser, makeQuickIssue, makeTempDir, root, sampleDir,
  site, startPageServer, startServer} from './harness.mjs';

const axeSource = fs.readFileSync(createRequire(path.join(root, 'web/package.json'))
  .resolve('axe-core/axe.min.js'), 'utf8');

let browser;
let server;
let base;
let pageServer;
let fixtures;
let quickDir;

before(async () => {
  fixtures = makeTempDir('emag-page-fixtures-');
  quickDir = path.join(fixtures, 'quick');
  makeQuickIssue(quickDir);
  // A reader between two other things that take the focus.
  fs.writeFileSync(path.join(fixtures, 'between.html'), `<!doctype html><html lang="en">
<title>a reader between two buttons</title>
<button id="before">before</button>
<div data-emag-issue="../sample/" style="width:640px"></div>
<button id="after">after</button>
<script src="../emag.js"></script>`);
  ({server, url: base} = await startServer(fixtures));
  pageServer = await startPageServer();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (pageServer) pageServer.close();
  if (fixtures) fs.rmSync(fixtures, {recursive: true, force: true});
});

async function openPage(address, from = base) {
  const page = await browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(new URL(address, from).href);
  return page;
}

const state = (page) => page.evaluate(() => window.emag.state());

// The WCAG 2 A and AA violations axe-core finds on the page as it is now.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    await page.addScriptTag({content: axeSource});
  }
  const violations = await page.evaluate(async () => (await window.axe.run(document,
    {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa']}})).violations);
  return violations.map((v) => `${v.id}: ${v.nodes.map((node) => node.target).join(' ')}`);
}

// A plain GET from Node (no browser): status, headers and the body's bytes as sent.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

test('the page\'s server sends each file compressed as the browser takes it, and nothing ' +
  'outside the page', async () => {
  const wasm = fs.readFileSync(path.join(site, 'emag-core.wasm'));
  const cases = [
    {accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync},
    {accept: 'gzip;q=1.0, br;q=0', encoding: 'gzip', decode: zlib.gunzipSync},
    {accept: '', encoding: undefined, decode: (bytes) => bytes},
  ];
  for (const {accept, encoding, decode} of cases) {
    const answer = await get(new URL('emag-core.wasm', pageServer.url), {'accept-encoding': accept});
    assert.equal(answer.status, 200, accept);
    assert.equal(answer.headers['content-type'], 'application/wasm', accept);
    assert.equal(answer.headers['content-encoding'], encoding, accept);
    assert.equal(answer.headers.vary, 'Accept-Encoding', accept);
    assert.equal(Number(answer.headers['content-length']), answer.body.length, accept);
    assert.ok(decode(answer.body).equals(wasm), accept);
  }
  // What a browser takes whole: the page, its script and the module, compressed.
  const brotli = await get(new URL('emag-core.wasm', pageServer.url), {'accept-encoding': 'br'});
  assert.ok(brotli.body.length < wasm.length / 3, `${brotli.body.length} bytes`);
  const folder = await get(new URL('sample', pageServer.url));
  assert.equal(folder.status, 301);
  assert.equal(folder.headers.location, '/sample/');
  // A link out of the page's folder is refused like a '..'.
  const outside = makeTempDir('emag-outside-');
  const served = makeTempDir('emag-served-');
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the page\n');
  fs.writeFileSync(path.join(served, 'index.html'), '<p>page</p>\n');
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(served, 'link.txt'));
  const other = await startPageServer(served);
  try {
    for (const [address, status] of [['/../emag-outside/secret.txt', 403],
      ['/%2e%2e/secret.txt', 403], ['/a/..%2f..%2fsecret.txt', 403], ['/link.txt', 403],
      ['/..%5csecret.txt', 403], ['/missing.txt', 404], ['/', 200]]) {
      // The path as written: Node's URL would resolve the dots away.
      const answer = await new Promise((resolve, reject) => {
        http.get({host: '127.0.0.1', port: new URL(other.url).port, path: address},
          resolve).on('error', reject);
      });
      answer.resume();
      assert.equal(answer.statusCode, status, address);
    }
  } finally {
    other.close();
    fs.rmSync(outside, {recursive: true, force: true});
    fs.rmSync(served, {recursive: true, force: true});
  }
});

test('on a slow line the loading state says what comes and how much of it, then the first ' +
  'frame replaces it', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 300,
    downloadThroughput: 100 * 1024, uploadThroughput: 100 * 1024});
  await page.goto(pageServer.url, {waitUntil: 'commit'});
  const loading = page.locator('[data-emag-issue] .emag-loading');
  await loading.waitFor({state: 'visible'});
  assert.equal(await page.getByRole('progressbar').count(), 1);
  // The module comes in pieces: the bytes grow against the module's size.
  await page.waitForFunction(() => / of \d+ KB/.test(
    document.querySelector('.emag-loading').textContent), null, {polling: 50, timeout: 30000});
  const seen = [];
  while (!(await page.evaluate(() => window.emag && window.emag.frame > 0))) {
    const now = await page.evaluate(() => {
      const progress = document.querySelector('.emag-loading progress');
      return {text: document.querySelector('.emag-loading').textContent,
        value: progress.hasAttribute('value') ? progress.value : null, max: progress.max,
        hidden: document.querySelector('.emag-loading').hidden};
    });
    if (!now.hidden) seen.push(now);
    await page.waitForTimeout(100);
  }
  const module = seen.filter((s) => /Fetching the reader/.test(s.text) && s.value !== null);
  assert.ok(module.length >= 2, JSON.stringify(seen.slice(0, 4)));
  const wasmKb = Math.round(fs.statSync(path.join(site, 'emag-core.wasm')).size / 1024);
  for (const s of module) assert.match(s.text, new RegExp(`of ${wasmKb} KB`));
  assert.ok(module[module.length - 1].value > module[0].value);
  assert.ok(seen.some((s) => /Fetching the issue: .*sample\//.test(s.text)),
    JSON.stringify(seen.map((s) => s.text)));
  await page.evaluate(() => window.emag.ready);
  assert.equal(await loading.isVisible(), false);
  assert.deepEqual(errors, []);
  await cdp.detach();
  await page.close();
});

test('Tab and Shift+Tab are the browser\'s, keys reach the reader only with the focus, and the ' +
  'first click only gives it back', async () => {
  const page = await openPage('/fixtures/between.html');
  await page.evaluate(() => window.emag.ready);
  const reader = page.locator('[data-emag-issue]');
  const hint = page.locator('.emag-hint');
  const active = () => page.evaluate(() => document.activeElement.id ||
    (document.activeElement.hasAttribute('data-emag-issue') ? 'reader' : '?'));
  assert.equal(await active(), 'reader');
  assert.equal(await hint.isVisible(), false);
  assert.notEqual(await reader.evaluate((e) => getComputedStyle(e).outlineStyle), 'none');

  // The sample's intro keeps every key in the BIOS buffer, where state() shows it.
  await page.keyboard.press('Tab');
  assert.equal(await active(), 'after');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await active(), 'before');
  assert.deepEqual((await state(page)).key_buffer, []);
  assert.equal(await hint.innerText(), 'Click to read');
  assert.equal(await reader.evaluate((e) => getComputedStyle(e).outlineStyle), 'none');
  await page.keyboard.press('ArrowDown');
  // Without the focus the machine runs on.
  const frame = await page.evaluate(() => window.emag.frame);
  await page.waitForFunction((n) => window.emag.frame > n + 10, frame);
  assert.deepEqual((await state(page)).key_buffer, []);

  await reader.click();
  assert.equal(await active(), 'reader');
  assert.equal(await hint.isVisible(), false);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.emag.state().key_buffer.length === 2, null,
    {polling: 20, timeout: 10000});
  assert.deepEqual((await state(page)).key_buffer, [0x5000, 0x1C0D]);
  await page.close();
});

test('the held fast-forward key and button pass the intro at once and leave the frames of the ' +
  'same keys', async () => {
  const page = await openPage('/', pageServer.url);
  await page.evaluate(() => window.emag.ready);
  const fastUntil = async (frames, press, release) => {
    const start = await page.evaluate(() => ({frame: window.emag.frame, at: performance.now()}));
    await press();
    await page.waitForFunction((n) => window.emag.frame >= n, start.frame + frames,
      {polling: 20, timeout: 60000});
    await release();
    const end = await page.evaluate(() => ({frame: window.emag.frame, at: performance.now()}));
    return {frames: end.frame - start.frame, seconds: (end.at - start.at) / 1000};
  };
  // Real time is at most 70 frames a second and a few to catch up; held, far more.
  const button = page.getByRole('button', {name: 'Fast-forward'});
  const box = await button.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const pressed = [];
  const byButton = await fastUntil(300, async () => {
    await page.mouse.down();
    pressed.push(await button.getAttribute('aria-pressed'));
  }, () => page.mouse.up());
  assert.ok(byButton.frames > byButton.seconds * 70.0866 + 6, JSON.stringify(byButton));
  assert.deepEqual(pressed, ['true']);
  assert.equal(await button.getAttribute('aria-pressed'), 'false');
  const byKey = await fastUntil(1400, () => page.keyboard.down('Backquote'),
    () => page.keyboard.up('Backquote'));
  assert.ok(byKey.frames > byKey.seconds * 70.0866 + 6, JSON.stringify(byKey));
  // The key never reached the magazine, which has left its intro and reads what comes now.
  assert.deepEqual((await state(page)).key_buffer, []);
  const words = 'space enter wait:400';
  await page.evaluate((script) => window.emag.keys(script), words);
  const shot = await page.evaluate(() => window.emag.shot());
  const expected = headlessShots(sampleDir, `wait:1800 ${words} shot:a.png`)['a.png'];
  assert.equal((await comparePngs(page, shot, expected)).differing, 0);
  // Back at real time.
  const real = await page.evaluate(async () => {
    const frame = window.emag.frame;
    const at = performance.now();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return {frames: window.emag.frame - frame, seconds: (performance.now() - at) / 1000};
  });
  assert.ok(real.frames <= real.seconds * 70.0866 + 6, JSON.stringify(real));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after the exit screen a key or a tap reads the issue again from its start', async () => {
  for (const how of ['key', 'tap']) {
    const page = await openPage('/?issue=/fixtures/quick/');
    await page.evaluate(() => window.emag.ready);
    await page.evaluate(() => window.emag.keys('space enter wait:400 esc wait:100 esc wait:end'));
    assert.equal(await page.evaluate(() => window.emag.ended), true, how);
    const hint = page.locator('.emag-hint');
    assert.equal(await hint.isVisible(), true, how);
    if (how === 'key') {
      assert.equal(await hint.innerText(), 'Press a key to read again');
      await page.keyboard.press('Enter');
    } else {
      await page.locator('canvas.emag-screen').click();
    }
    await page.waitForFunction(() => !window.emag.ended && window.emag.frame > 0, null,
      {polling: 20, timeout: 10000});
    const restarted = await state(page);
    assert.equal(restarted.program_ended, false, how);
    assert.ok(restarted.frame < 200, `${how}: frame ${restarted.frame}`);
    // The same issue, from its intro: the article of the same keys.
    const words = 'space enter wait:400';
    await page.evaluate((script) => window.emag.keys(script), words);
    const expected = headlessShots(quickDir, `${words} shot:a.png`)['a.png'];
    assert.equal((await comparePngs(page, await page.evaluate(() => window.emag.shot()),
      expected)).differing, 0, how);
    assert.equal(await hint.isVisible(), false, how);
    await page.close();
  }
});

test('Ctrl+C copies the text on the screen, the final screen emag writes after the same keys',
  async () => {
    const page = await openPage('/?issue=/fixtures/quick/');
    await page.evaluate(() => window.emag.ready);
    const words = 'space enter wait:400';
    await page.evaluate((script) => window.emag.keys(script), words);
    await page.evaluate(() => document.addEventListener('copy', (event) => {
      window.copied = event.clipboardData.getData('text/plain');
    }));
    await page.keyboard.press('Control+KeyC');
    await page.waitForFunction(() => window.copied !== undefined, null, {timeout: 10000});
    const copied = await page.evaluate(() => window.copied);
    const run = spawnSync(emagBinary, ['--data-dir', quickDir, '--headless', '--keys', words],
      {encoding: 'utf8'});
    assert.ok(copied.split('\n').length >= 25);
    assert.equal(copied, run.stdout);
    // The key went to the browser alone: nothing reached the magazine's buffer.
    assert.deepEqual((await state(page)).key_buffer, []);
    await page.close();
  });

test('axe-core finds no WCAG 2 A or AA violation while loading, on the menus and in an article',
  async () => {
    const page = await openPage('/?issue=/fixtures/quick/');
    assert.deepEqual(await axeViolations(page), [], 'loading or at load');
    await page.evaluate(() => window.emag.ready);
    const reader = page.getByRole('application', {name: 'emag, the magazine reader'});
    assert.equal(await reader.count(), 1);
    for (const name of ['Full screen', 'Fast-forward']) {
      assert.equal(await page.getByRole('button', {name}).count(), 1, name);
    }
    await page.evaluate(() => window.emag.keys('space wait:100'));
    assert.deepEqual(await axeViolations(page), [], 'on the menus');
    await page.evaluate(() => window.emag.keys('enter wait:400'));
    assert.deepEqual(await axeViolations(page), [], 'in an article');
    await page.close();
  });

test('on a 390 px phone the touch keys lie in one row, each named, under a picture as wide as ' +
  'the screen', async () => {
  const page = await browser.context.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844,
    deviceScaleFactor: 3, mobile: true});
  await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.goto(pageServer.url);
  await page.evaluate(() => window.emag.ready);
  const keys = await page.evaluate(() => [...document.querySelectorAll('.emag-touch button')]
    .map((button) => {
      const box = button.getBoundingClientRect();
      return {name: button.getAttribute('aria-label'), top: box.top, left: box.left,
        right: box.right};
    }));
  assert.deepEqual(keys.map((key) => key.name), ['Escape', 'F2', 'Page up', 'Page down', 'Left',
    'Up', 'Down', 'Right', 'Enter']);
  assert.equal(new Set(keys.map((key) => key.top)).size, 1, JSON.stringify(keys));
  assert.ok(keys[0].left >= 0 && keys[keys.length - 1].right <= 390, JSON.stringify(keys));
  const picture = await page.locator('canvas.emag-screen').boundingBox();
  assert.equal(picture.width, 390);
  // A tap on a key is that key for the magazine (the intro keeps it in the BIOS buffer).
  const key = await page.getByRole('button', {name: 'Page down'}).boundingBox();
  const touchPoints = [{x: key.x + key.width / 2, y: key.y + key.height / 2}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await page.waitForFunction(() => window.emag.state().key_buffer.length === 1, null,
    {polling: 20, timeout: 10000});
  assert.deepEqual((await state(page)).key_buffer, [0x5100]);
  assert.deepEqual(await axeViolations(page), []);
  await cdp.detach();
  await page.close();
});
