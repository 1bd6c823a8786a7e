// How the page finds and reads an issue: packs of several issues, listed and opened by name as
// the command line opens them, and archives that would unpack past the reader's bounds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {after, before, test} from 'node:test';

import {closeAll, comparePngs, datNames, headlessRun, launchBrowser, makeQuickIssue, makeTempDir,
  makeZip, startServer} from './harness.mjs';

const kArticleWords = 'space enter wait:400';

let browser;
let server;
let base;
let fixtures;
let packZip;

before(async () => {
  fixtures = makeTempDir('emag-web-issue-');
  const quick = path.join(fixtures, 'quick');
  makeQuickIssue(quick);
  // Three DAT files in one folder, six in the other: two issues, never a mixture of both.
  packZip = path.join(fixtures, 'pack.zip');
  fs.writeFileSync(packZip, makeZip([
    ...['misc.dat', 'top20.dat', 'about.dat'].map((name) =>
      [`issueA/${name}`, Buffer.from(`issue A's ${name}, no DAT file at all`)]),
    ...datNames.map((name) => [`issueB/${name}`, fs.readFileSync(path.join(quick, name))])]));
  fs.writeFileSync(path.join(fixtures, 'embedded.html'), `<!doctype html>
<body style="margin:0"><div data-emag-issue="pack.zip" data-emag-in="issueB"
  style="width:720px;height:540px"></div><script src="../emag.js"></script></body>`);
  // A member that lists 100 bytes and unpacks to 200 MB, and one that lists more than the
  // issue may hold.
  const bomb = makeZip([['misc.dat', Buffer.alloc(200 << 20)]]);
  const directory = bomb.indexOf(Buffer.from([0x50, 0x4B, 0x01, 0x02]));
  bomb.writeUInt32LE(100, 22);
  bomb.writeUInt32LE(100, directory + 24);
  fs.writeFileSync(path.join(fixtures, 'bomb.zip'), bomb);
  const large = makeZip([['misc.dat', Buffer.alloc(65 << 20)]]);
  fs.writeFileSync(path.join(fixtures, 'large.zip'), large);
  ({server, url: base} = await startServer(fixtures));
  browser = await launchBrowser();
});

after(() => closeAll({browser, server, fixtures}));

async function openPage(address) {
  const page = await browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(new URL(address, base).href);
  return page;
}

const readyFailure = (page) => page.evaluate(() => window.emag.ready.then(() => null,
  (error) => error.message));

async function shotAfterArticle(page) {
  await page.waitForFunction(() => window.emag.frame > 0, null, {polling: 20, timeout: 30000});
  await page.evaluate((words) => window.emag.keys(words), kArticleWords);
  return page.evaluate(() => window.emag.shot());
}

test('a pack lists its issues by URL and dropped, opens none of them on its own, and opens ' +
  'the one named as emag PACK.zip NAME does', async () => {
  const expected = headlessRun(packZip, `${kArticleWords} shot:article.png`, 'issueB')
    .shots['article.png'];
  assert.ok(expected);
  const drop = (page) => page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))],
      'pack.zip'));
    document.querySelector('[data-emag-issue]').dispatchEvent(
      new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, fs.readFileSync(packZip).toString('base64'));
  for (const how of ['by URL', 'dropped']) {
    const page = await openPage(how === 'by URL' ? '/?issue=/fixtures/pack.zip'
      : '/?issue=/fixtures/missing/');
    const message = page.locator('.emag-message');
    if (how === 'dropped') {
      await message.waitFor({state: 'visible'});
      await drop(page);
    } else {
      assert.match(await readyFailure(page), /holds 2 issues: issueA, issueB/);
    }
    await page.waitForFunction(() => /Choose an issue/.test(
      document.querySelector('.emag-message').innerText), null, {polling: 20});
    assert.deepEqual(await message.locator('a').allInnerTexts(), ['issueA', 'issueB'], how);
    if (how === 'by URL') {
      assert.match(await message.locator('a').nth(1).getAttribute('href'),
        /\?issue=%2Ffixtures%2Fpack\.zip&in=issueB$/);
    }
    assert.equal(await page.locator('canvas.emag-screen').isVisible(), false, how);
    assert.equal(await page.evaluate(() => window.emag.frame), 0, how);
    // A link opens its issue in the same reader.
    await message.locator('a').nth(1).click();
    const shot = await shotAfterArticle(page);
    assert.equal((await comparePngs(page, shot, expected)).differing, 0, how);
    assert.deepEqual(page.errors, [], how);
    await page.close();
  }
  for (const address of ['/?issue=/fixtures/pack.zip&in=issueB', '/fixtures/embedded.html']) {
    const page = await openPage(address);
    const shot = await shotAfterArticle(page);
    assert.equal((await comparePngs(page, shot, expected)).differing, 0, address);
    await page.close();
  }
  const missing = await openPage('/?issue=/fixtures/pack.zip&in=issueC');
  assert.match(await readyFailure(missing),
    /no issue issueC in it; its issues are issueA, issueB/);
  await missing.close();
});

test('an archive that unpacks past what it lists or past the issue\'s bound is refused, ' +
  'with the reason on the page', async () => {
  const cases = [
    {issue: 'bomb.zip', reason: /misc\.dat in .*bomb\.zip is damaged/},
    {issue: 'large.zip',
      reason: /misc\.dat in .*large\.zip would take the issue's files past the 67108864 bytes/},
  ];
  for (const {issue, reason} of cases) {
    const page = await openPage(`/?issue=/fixtures/${issue}`);
    const failure = await readyFailure(page);
    assert.match(failure, reason, issue);
    assert.match(await page.locator('.emag-message').innerText(), reason, issue);
    await page.close();
  }
});
