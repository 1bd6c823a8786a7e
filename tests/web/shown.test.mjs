// What the page does with what the program says it shows: the live region that names the
// highlighted menu and item, the article's rows as text, the tab's title and the address's
// fragment, ?item= and #item= links, and the wheel, each checked against the headless frames
// of the same keys.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {comparePngs, headlessShots, launchBrowser, makeQuickIssue, makeTempDir, sampleDir,
  startServer} from './harness.mjs';

let browser;
let server;
let base;
let fixtures;
let quickDir;

before(async () => {
  fixtures = makeTempDir('emag-shown-fixtures-');
  quickDir = path.join(fixtures, 'quick');
  makeQuickIssue(quickDir);
  const named = path.join(fixtures, 'named');
  makeQuickIssue(named);
  fs.writeFileSync(path.join(named, 'frame.ini'), 'name = Kronika 95\n');
  ({server, url: base} = await startServer(fixtures));
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (fixtures) fs.rmSync(fixtures, {recursive: true, force: true});
});

async function openPage(address) {
  const page = await browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(new URL(address, base).href);
  await page.evaluate(() => window.emag.ready);
  return page;
}

const shown = (page) => page.evaluate(() => window.emag.shown());
const untilShown = (page, screen) => page.waitForFunction((name) => window.emag.shown() &&
  window.emag.shown().screen === name, screen, {polling: 20, timeout: 30000});

test('the live region names the highlighted menu and item as they change; in an article the ' +
  'page has its rows as text, the tab its title and the address its item', async () => {
  const page = await openPage('/?issue=/fixtures/quick/');
  const live = page.locator('.emag-live');
  assert.equal(await live.getAttribute('aria-live'), 'polite');
  await page.evaluate(() => window.emag.keys('space wait:20'));
  await untilShown(page, 'menus');
  const first = await shown(page);
  assert.equal(await live.textContent(), `${first.menu_title}: ${first.item_title}`);
  await page.evaluate(() => window.emag.keys('down wait:6'));
  const second = await shown(page);
  assert.equal(second.item, first.item + 1);
  assert.equal(await live.textContent(), `${second.menu_title}: ${second.item_title}`);
  assert.doesNotMatch(await live.textContent(), new RegExp(first.item_title));
  assert.equal(new URL(page.url()).hash, '');

  await page.evaluate(() => window.emag.keys('enter wait:400'));
  const reading = await shown(page);
  assert.equal(reading.screen, 'viewer');
  assert.equal(await live.textContent(), `${reading.article_title}, ${reading.rows} rows`);
  assert.equal(await page.title(), `${reading.article_title} \u2013 quick \u2013 emag`);
  assert.equal(new URL(page.url()).hash, `#item=${reading.menu}/${reading.item}`);
  // The rows above the header, as emag writes the screen's text.
  await page.waitForFunction(() => document.querySelector('.emag-text pre').textContent !== '');
  const screen = (await page.evaluate(() => window.emag.text())).split('\n').slice(0, 20);
  while (screen[screen.length - 1].trim() === '') screen.pop();
  assert.equal(await page.locator('.emag-text pre').textContent(), screen.join('\n'));
  // Hidden on a wide screen, where only a screen reader reads it.
  assert.ok((await page.locator('.emag-text').boundingBox()).width <= 1);

  await page.evaluate(() => window.emag.keys('esc wait:20'));
  assert.equal((await shown(page)).screen, 'menus');
  assert.equal(new URL(page.url()).hash, '');
  assert.equal(await page.title(), 'quick \u2013 emag');
  assert.equal(await page.locator('.emag-text pre').textContent(), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the tab\'s title takes the issue\'s name from its frame file', async () => {
  const page = await openPage('/?issue=/fixtures/named/');
  await page.evaluate(() => window.emag.keys('space wait:20'));
  await untilShown(page, 'menus');
  assert.equal(await page.title(), 'Kronika 95 \u2013 emag');
  await page.close();
});

test('?item= and #item= open that article at once, by its numbers or its title, the fragment before the query; an unknown ' +
  'item leaves the menus open with a message', async () => {
  const cases = [
    {address: '/?item=2/3', opens: [2, 3]},
    {address: '/?item=1/1#item=3/2', opens: [3, 2]},
    // A record's title, in any case.
    {address: '/?item=Dusk%2095%20Pack', opens: [2, 3]},
    {address: '/?item=4/99', opens: null, message: /no item 4\/99/},
    {address: '/?item=about', opens: null, message: /no item about/},
  ];
  for (const {address, opens, message} of cases) {
    const page = await openPage(address);
    if (opens) {
      await untilShown(page, 'viewer');
      const reading = await shown(page);
      assert.deepEqual([reading.menu, reading.item], opens, address);
      // The fast-forward has passed the intro and stopped: the article at rest is the one the
      // keys open headless.
      const words = `space wait:20 ${'right wait:4 '.repeat(opens[0] - 1)}` +
        `${'down wait:4 '.repeat(opens[1] - 1)}enter wait:400`;
      const frame = await page.evaluate(() => window.emag.frame);
      await page.waitForFunction((n) => window.emag.frame > n + 400, frame, {timeout: 30000});
      const expected = headlessShots(sampleDir, `wait:1800 ${words} shot:a.png`)['a.png'];
      const compared = await comparePngs(page, await page.evaluate(() => window.emag.shot()),
        expected);
      assert.equal(compared.differing, 0, address);
      assert.equal(new URL(page.url()).hash, `#item=${opens[0]}/${opens[1]}`, address);
    } else {
      const notice = page.locator('.emag-notice');
      await notice.waitFor({state: 'visible', timeout: 30000});
      assert.match(await notice.textContent(), message, address);
      assert.equal((await shown(page)).screen, 'menus', address);
    }
    assert.deepEqual(page.errors, [], address);
    await page.close();
  }
});

test('with the focus the wheel types Down and Up: the key log replays headless to the same ' +
  'frame, and the page does not scroll', async () => {
  const page = await openPage('/?issue=/fixtures/quick/');
  await page.evaluate(() => window.emag.keys('space enter wait:400'));
  const box = await page.locator('canvas.emag-screen').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 3);
  await page.mouse.wheel(0, 200);
  await page.waitForFunction(() => window.emag.state().key_buffer.length === 0 &&
    /key:5000 key:5000$/.test(window.emag.keyLog()), null, {polling: 20, timeout: 10000});
  let frame = await page.evaluate(() => window.emag.frame);
  await page.waitForFunction((n) => window.emag.frame > n + 30, frame);
  // Two notches back: the speed is 0 again, and the article stops where the frames put it.
  await page.mouse.wheel(0, -200);
  await page.waitForFunction(() => /key:4800 key:4800$/.test(window.emag.keyLog()), null,
    {polling: 20, timeout: 10000});
  frame = await page.evaluate(() => window.emag.frame);
  await page.waitForFunction((n) => window.emag.frame > n + 20, frame);
  const {log, shot} = await page.evaluate(() => ({log: window.emag.keyLog(),
    shot: window.emag.shot()}));
  assert.match(log, /wait:\d+ key:5000 key:5000 wait:\d+ key:4800 key:4800$/);
  const expected = headlessShots(quickDir, `${log} wait:60 shot:replayed.png`)['replayed.png'];
  assert.equal((await comparePngs(page, shot, expected)).differing, 0);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  // Without the focus the wheel is the page's.
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.wheel(0, 100);
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => window.emag.keyLog()), log);
  await page.close();
});

test('on a phone held upright the article\'s rows are text below the picture, at a legible ' +
  'size', async () => {
  const page = await browser.context.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844,
    deviceScaleFactor: 3, mobile: true});
  await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.goto(new URL('/?issue=/fixtures/quick/', base).href);
  await page.evaluate(() => window.emag.ready);
  await page.evaluate(() => window.emag.keys('space enter wait:400'));
  await page.waitForFunction(() => document.querySelector('.emag-text pre').textContent !== '');
  const picture = await page.locator('canvas.emag-screen').boundingBox();
  const text = await page.locator('.emag-text').boundingBox();
  const strip = await page.locator('.emag-touch').boundingBox();
  assert.equal(picture.width, 390);
  assert.equal(picture.y, 0);
  assert.ok(text.y >= picture.y + picture.height - 1 && text.y + text.height <= strip.y + 1,
    JSON.stringify({picture, text, strip}));
  assert.ok(text.height > 300, JSON.stringify(text));
  const size = await page.locator('.emag-text pre').evaluate((e) => getComputedStyle(e).fontSize);
  assert.ok(parseFloat(size) >= 14, size);
  await cdp.detach();
  await page.close();
});

// The middle of text cell (column, row), from 0, on the page.
async function cellPoint(page, column, row) {
  const box = await page.locator('canvas.emag-screen').boundingBox();
  return {x: box.x + (column + 0.5) / 80 * box.width, y: box.y + (row + 0.5) / 25 * box.height};
}

async function clickCell(page, column, row) {
  const {x, y} = await cellPoint(page, column, row);
  await page.mouse.click(x, y);
}

// The page's keys so far, replayed headless: for a picture at rest (the article stopped), the
// frame `wait` frames after the last key there and the page's now.
async function sameAsReplayed(page, wait = 60) {
  const frame = await page.evaluate(() => window.emag.frame);
  await page.waitForFunction((n) => window.emag.frame >= n, frame + wait);
  const {log, shot, at} = await page.evaluate(() => ({log: window.emag.keyLog(),
    shot: window.emag.shot(), at: window.emag.frame}));
  const expected = headlessShots(quickDir, `${log} wait:${wait} shot:r.png`)['r.png'];
  return {log, at, differing: (await comparePngs(page, shot, expected)).differing};
}

test('a click opens a menu by its title and an item by its row, Esc outside the drop-down and ' +
  'on the viewer\'s header; the first click without the focus only gives it', async () => {
  const page = await openPage('/?issue=/fixtures/quick/');
  await page.evaluate(() => window.emag.keys('space wait:20'));
  await untilShown(page, 'menus');
  await page.evaluate(() => document.activeElement.blur());
  await clickCell(page, 25, 0);
  await page.waitForTimeout(100);
  assert.equal((await shown(page)).menu, 1);
  await clickCell(page, 25, 0);
  await page.waitForFunction(() => window.emag.shown().menu === 2, null, {timeout: 10000});
  // Menu 2's drop-down: columns 20 to 38, item 3 on row 4.
  await clickCell(page, 30, 4);
  await untilShown(page, 'viewer');
  const reading = await shown(page);
  assert.deepEqual([reading.menu, reading.item], [2, 3]);
  assert.match((await sameAsReplayed(page, 400)).log, /key:4D00 wait:\d+ (key:5000 ){2}key:1C0D$/);
  assert.equal((await sameAsReplayed(page)).differing, 0);
  await clickCell(page, 10, 10);
  await page.waitForTimeout(100);
  assert.equal((await shown(page)).screen, 'viewer');
  await clickCell(page, 10, 22);
  await untilShown(page, 'menus');
  assert.deepEqual([(await shown(page)).menu, (await shown(page)).item], [2, 3]);
  await clickCell(page, 70, 15);
  await untilShown(page, 'exit');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a swipe or a drag in an article sets its scrolling speed, as the same Down and Up keys do',
  async () => {
    const page = await browser.context.newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await page.goto(new URL('/?issue=/fixtures/quick/', base).href);
    await page.evaluate(() => window.emag.ready);
    await page.evaluate(() => window.emag.keys('space enter wait:400'));
    // A swipe up, 120 px in about 100 ms: far past four scan lines a frame.
    const start = await cellPoint(page, 40, 15);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart',
      touchPoints: [{x: start.x, y: start.y}]});
    for (let step = 1; step <= 6; ++step) {
      await page.waitForTimeout(16);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove',
        touchPoints: [{x: start.x, y: start.y - step * 20}]});
    }
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await page.waitForFunction(() => /(key:5000 ?){4}$/.test(window.emag.keyLog()), null,
      {polling: 20, timeout: 10000});
    // Four presses, once: the moves that came while the program took them asked for no more.
    await page.waitForFunction(() => window.emag.shown().velocity === 4, null, {timeout: 10000});
    assert.equal((await page.evaluate(() => window.emag.keyLog())).match(/key:5000/g).length, 4);
    const top = (await shown(page)).top_row;
    await page.waitForFunction((row) => window.emag.shown().top_row > row, top,
      {timeout: 10000});
    // The mouse drags it back down, slowly: the speed comes down through the keys, not past
    // the reader's four.
    const from = await cellPoint(page, 40, 5);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let step = 1; step <= 10; ++step) {
      await page.mouse.move(from.x, from.y + step * 4);
      await page.waitForTimeout(16);
    }
    await page.mouse.move(from.x, from.y + 40);
    await page.waitForTimeout(200);
    await page.mouse.move(from.x, from.y + 41);
    await page.mouse.up();
    const log = await page.evaluate(() => window.emag.keyLog());
    const downs = (log.match(/key:5000/g) || []).length;
    const ups = (log.match(/key:4800/g) || []).length;
    assert.ok(downs <= 4 + 4 && ups >= 4 && downs - ups <= 4 && downs - ups >= -4, log);
    assert.equal((await sameAsReplayed(page)).differing, 0);
    await cdp.detach();
    await page.close();
  });
