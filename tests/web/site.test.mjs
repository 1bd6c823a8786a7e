// The site emag-dat makes of a collection, in the browser: a search that finds an article and
// leads to its page and on into the reader at that item, and axe-core's WCAG 2 A and AA rules
// on the index by name and newest first, an issue's page and item pages with and without SAUCE
// data (the art's own colours left out of the contrast rule, its text, links and controls not),
// on a desktop and on a phone's width.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {datNames, emagDatBinary, launchBrowser, makeTempDir, root, sampleDir, site,
  startServer} from './harness.mjs';

const pagefind = path.join(root, 'node_modules/.bin/pagefind');
const axeScript = path.join(root, 'node_modules/axe-core/axe.min.js');
const kPhrase = 'violet quillwort harbour';

let browser;
let server;
let base;
let fixtures;

before(async () => {
  fixtures = makeTempDir('emag-web-site-');
  const collection = path.join(fixtures, 'collection');
  // The sample issue twice, one of them named by its frame file, and a third whose articles
  // hold a phrase found nowhere else.
  for (const name of ['first', 'second', 'third']) {
    fs.mkdirSync(path.join(collection, name), {recursive: true});
    for (const dat of datNames) {
      fs.copyFileSync(path.join(sampleDir, dat), path.join(collection, name, dat));
    }
  }
  fs.writeFileSync(path.join(collection, 'second/frame.ini'), 'name = The Second Issue\n');
  const texts = ['one', 'two', 'three'].map((word, i) => {
    const file = path.join(fixtures, `${word}.txt`);
    fs.writeFileSync(file, i === 2 ? `the ship came past the ${kPhrase} at dawn\n`
      : `an article of plain words, number ${word}\n`);
    return `Article ${word}=${file}`;
  });
  execFileSync(emagDatBinary,
    ['build', path.join(collection, 'third/int-art.dat'), ...texts, '--force']);
  // A fourth built beside its manifest from the sample's art, whose SAUCE data its pages show.
  fs.cpSync(path.join(sampleDir, 'ans'), path.join(collection, 'fourth'), {recursive: true});
  execFileSync(emagDatBinary, ['issue', 'build', path.join(collection, 'fourth/issue.txt')],
    {stdio: 'pipe'});
  // Thirty item pages to a shard: the four issues' pages in three of eight shards, the third
  // issue's not in the first, so that its article is found through a merged index.
  execFileSync(emagDatBinary, ['site', collection, '-o', path.join(fixtures, 'out'),
    '--with-reader', site, '--pagefind', pagefind, '--shard-pages', '30']);
  const script = fs.readFileSync(path.join(fixtures, 'out/pagefind/search.js'), 'utf8');
  assert.deepEqual(JSON.parse(script.match(/var shards = (\[.*\]);/)[1]).map((s) => s[0]),
    ['0', '1', '2']);
  ({server, url: base} = await startServer(path.join(fixtures, 'out')));
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (fixtures) fs.rmSync(fixtures, {recursive: true, force: true});
});

async function openPage(address, viewport = {width: 960, height: 720}) {
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  page.failures = [];
  page.on('pageerror', (error) => page.failures.push(error.message));
  page.on('response', (response) => {
    if (response.status() >= 400) page.failures.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(new URL(address, base).href, {waitUntil: 'load'});
  return page;
}

test('a search finds the article, and its page leads into the reader at that item', async () => {
  const page = await openPage('fixtures/index.html');
  await page.fill('#search input', kPhrase);
  const result = page.locator('.pagefind-ui__result-link').first();
  await result.waitFor();
  const title = await result.textContent();
  assert.match(title, /Article three/, 'the result names the item');
  assert.match(title, /third/, 'and the issue');
  await result.click();
  await page.waitForLoadState('load');
  assert.match(page.url(), /issues\/third\/items\/int-art-3\.html$/);
  assert.match(await page.locator('pre.screen').textContent(), new RegExp(kPhrase));
  const reader = page.locator('a', {hasText: 'open it in the browser reader'});
  await reader.click();
  await page.waitForLoadState('load');
  const address = new URL(page.url());
  assert.equal(address.searchParams.get('item'), '1/3');
  assert.equal(address.searchParams.get('issue'), '../issues/third/issue/');
  await page.waitForFunction(() => window.emag && window.emag.ready);
  await page.evaluate(() => window.emag.ready);
  // The reader asks for the frame file, which this one does not have.
  assert.deepEqual(page.failures.filter((failure) => !/\/frame\.ini$/i.test(failure)), []);
  await page.close();
});

for (const [name, viewport] of [['desktop', {width: 1280, height: 800}],
  ['phone', {width: 390, height: 844}]]) {
  test(`axe-core finds no WCAG 2 A or AA violation, and nothing scrolls sideways (${name})`,
    async () => {
      for (const address of ['fixtures/index.html', 'fixtures/newest.html',
        'fixtures/issues/second/index.html', 'fixtures/issues/third/items/int-art-3.html',
        'fixtures/issues/fourth/items/int-art-1.html']) {
        const page = await openPage(address, viewport);
        if (address.includes('/fourth/')) {
          assert.ok(await page.locator('.sauce dl dt').count() > 0, `${address} shows SAUCE data`);
        }
        await page.addScriptTag({path: axeScript});
        const violations = await page.evaluate(async () => {
          const tags = {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa']}};
          const all = await window.axe.run(document,
            {...tags, rules: {'color-contrast': {enabled: false}}});
          const contrast = await window.axe.run({include: [document], exclude: [['.art']]},
            {runOnly: {type: 'rule', values: ['color-contrast']}});
          return [...all.violations, ...contrast.violations].map((v) =>
            `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`);
        });
        assert.deepEqual(violations, [], address);
        const overflow = await page.evaluate(() =>
          document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.ok(overflow <= 0, `${address} scrolls ${overflow} px sideways`);
        assert.deepEqual(page.failures, [], `${address}: no request fails`);
        await page.close();
      }
    });
}
