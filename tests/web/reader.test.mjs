// The page in a real browser: Debian's chromium, real key presses, the built site served from
// this machine. The frames it shows are checked against the native headless host's after the
// same keys.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {closeAll, comparePngs, datNames, headlessRun, headlessShots, launchBrowser, makeQuickIssue,
  makeTempDir, makeZip, sampleDir, startServer} from './harness.mjs';

// Frames after which the quick issue's first article, opened by keys during its intro, is at
// rest (it is so from about 250 frames on, whenever in the intro the keys come).
const kArticleAtRest = 400;
const kArticleWords = `space enter wait:${kArticleAtRest}`;

let browser;
let server;
let base;
let fixtures;
let quickDir;
let framedDir;

// The quick issue's own frame: a menu name, the sample's header picture under a name of its
// own, and two bad lines, each of which the reader warns about once.
const kFrameFile = 'menu1 = Stories\ncolour = red\nheader = head.ans\nlegend = too short\n';

before(async () => {
  fixtures = makeTempDir('emag-web-fixtures-');
  quickDir = path.join(fixtures, 'quick');
  makeQuickIssue(quickDir);
  framedDir = path.join(fixtures, 'framed');
  fs.mkdirSync(framedDir);
  for (const name of datNames) fs.copyFileSync(path.join(quickDir, name), path.join(framedDir, name));
  fs.writeFileSync(path.join(framedDir, 'frame.ini'), kFrameFile);
  fs.copyFileSync(path.join(sampleDir, 'header.ans'), path.join(framedDir, 'head.ans'));
  fs.writeFileSync(path.join(fixtures, 'framed.zip'), makeZip([
    ['FRAMED/FRAME.INI', Buffer.from('# the frame of another folder\nmenu1 = Elsewhere\n')],
    ...['frame.ini', 'head.ans', ...datNames].map((name) =>
      [`FRAMED/KRONIK1/${name.toUpperCase()}`, fs.readFileSync(path.join(framedDir, name))])]));
  // The quick issue as archivers of the time packed it: upper-case names in a folder.
  fs.writeFileSync(path.join(fixtures, 'quick.zip'), makeZip(datNames.map((name) =>
    [`KRONIK1/${name.toUpperCase()}`, fs.readFileSync(path.join(quickDir, name))])));
  fs.writeFileSync(path.join(fixtures, 'nodat.zip'), makeZip([
    ['readme.txt', Buffer.from('no magazine in here\n')],
    ['art/misc.ans', Buffer.from('\x1b[0mnot a DAT file\r\n')]]));
  // A long page with two readers, the second far below the first.
  fs.writeFileSync(path.join(fixtures, 'two-readers.html'), `<!doctype html>
<body style="margin:0;background:#333">
<div id="first" data-emag-issue="../sample/" style="width:640px;height:480px"></div>
<div style="height:3000px"></div>
<div id="second" data-emag-issue="../sample/" style="width:320px"></div>
<div style="height:3000px"></div>
<script src="../emag.js"></script>
</body>`);
  ({server, url: base} = await startServer(fixtures));
  browser = await launchBrowser();
});

after(() => closeAll({browser, server, fixtures}));

async function openPage(address) {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  // The reader's warnings, one console line each.
  page.warnings = [];
  page.on('console', (message) => {
    if (message.type() === 'warning' && message.text().startsWith('emag: ')) {
      page.warnings.push(message.text());
    }
  });
  await page.goto(new URL(address, base).href);
  return page;
}

async function untilFrame(page, frame) {
  await page.waitForFunction((n) => window.emag.frame >= n, frame, {polling: 20, timeout: 60000});
}

test('the sample issue loads: ready resolves at the first frame and the intro runs', async () => {
  const page = await openPage('/');
  const api = await page.evaluate(async () => {
    const resolved = await window.emag.ready;
    return {same: resolved === window.emag, frame: window.emag.frame, ended: window.emag.ended};
  });
  assert.ok(api.same);
  assert.ok(api.frame >= 1, `frame ${api.frame}`);
  assert.equal(api.ended, false);
  await untilFrame(page, api.frame + 20);
  const state = await page.evaluate(() => window.emag.state());
  assert.equal(state.video_mode, 3);
  assert.equal(state.program_ended, false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The quick issue opened by real keys at its first article, at rest there: the page and the
// frame the keys went in at.
async function openArticle() {
  const page = await openPage('/?issue=/fixtures/quick/');
  await page.evaluate(() => window.emag.ready);
  await page.keyboard.press('Space');
  await page.keyboard.press('Enter');
  const pressed = await page.evaluate(() => window.emag.frame);
  await untilFrame(page, pressed + kArticleAtRest);
  return {page, pressed};
}

// Down and Up set the article's scrolling speed, so where it stops depends on the frames the
// two keys went in at: the page's key log, replayed by the headless host, stops at the same
// scan line.
test('the key log of real keys replays headless to the same frame', async () => {
  const {page, pressed} = await openArticle();
  await page.keyboard.press('ArrowDown');
  const down = await page.evaluate(() => window.emag.frame);
  await untilFrame(page, down + 23);
  await page.keyboard.press('ArrowUp');
  const up = await page.evaluate(() => window.emag.frame);
  await untilFrame(page, up + 20);
  const {log, shot} = await page.evaluate(() => ({
    log: window.emag.keyLog(), shot: window.emag.shot()}));
  assert.match(log, /^(wait:\d+ )?key:3920 (wait:\d+ )?key:1C0D wait:\d+ key:5000 wait:\d+ key:4800$/);
  const expected = headlessShots(quickDir, `${log} wait:60 shot:replayed.png`)['replayed.png'];
  const compared = await comparePngs(page, shot, expected);
  assert.equal(compared.differing, 0);
  await page.close();
});

test('real keys open an article: at rest the frame is the headless frame, on the canvas too, ' +
  'and ArrowDown scrolls it', async () => {
  const {page} = await openArticle();
  const shot = await page.evaluate(() => window.emag.shot());
  const expected = headlessShots(quickDir, `${kArticleWords} shot:article.png`)['article.png'];
  const exact = await comparePngs(page, shot, expected);
  assert.deepEqual(exact.sizes, [720, 400, 720, 400]);
  assert.equal(exact.differing, 0);

  // The canvas as the page shows it: 960x720, the monitor's shape, scaled back to 720x400. The
  // smoothing of the way there and back leaves about 5 (of 255) on average; the article one
  // scan line further, or stretched or moved, differs by 25 and more.
  const shown = await page.locator('canvas.emag-screen').screenshot();
  const scaled = await comparePngs(page, shot, shown);
  assert.deepEqual(scaled.sizes.slice(2), [960, 720]);
  assert.ok(scaled.meanDifference < 10, `mean difference ${scaled.meanDifference}`);

  const before = await page.evaluate(() => window.emag.state().latched);
  const frame = await page.evaluate(() => window.emag.frame);
  await page.keyboard.press('ArrowDown');
  await untilFrame(page, frame + 70);
  const moved = await page.evaluate(() => window.emag.state().latched);
  assert.notDeepEqual(moved, before);
  assert.ok(moved.start_address > before.start_address ||
    moved.preset_row_scan > before.preset_row_scan, JSON.stringify(moved));
  const scrolled = await comparePngs(page, await page.evaluate(() => window.emag.shot()), shot);
  assert.ok(scrolled.differing > 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the sample page shows the sample in its own frame, as emag does with its frame.ini',
  async () => {
    // The sample's intro rolls for about 1300 frames, keeping the keys in the BIOS buffer.
    const words = 'space enter wait:1600';
    const page = await openPage('/');
    await page.evaluate(() => window.emag.ready);
    await page.evaluate((script) => window.emag.keys(script), words);
    const shot = await page.evaluate(() => window.emag.shot());
    const framed = headlessShots(sampleDir, `${words} shot:article.png`)['article.png'];
    assert.equal((await comparePngs(page, shot, framed)).differing, 0);
    // The frame shows: the same DAT files without it are another picture.
    const bare = makeTempDir('emag-bare-');
    try {
      for (const name of datNames) fs.copyFileSync(path.join(sampleDir, name), path.join(bare, name));
      const unframed = headlessShots(bare, `${words} shot:article.png`)['article.png'];
      assert.ok((await comparePngs(page, shot, unframed)).differing > 0);
    } finally {
      fs.rmSync(bare, {recursive: true, force: true});
    }
    assert.deepEqual(page.warnings, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

test('an issue\'s frame.ini and its header are read from a directory, a zip and dropped files, ' +
  'with emag\'s warnings on the console', async () => {
  const native = headlessRun(framedDir, `${kArticleWords} shot:article.png`);
  const expected = native.shots['article.png'];
  // Each warning without the place of the file: the page names it by its URL.
  const withoutPlace = (lines) => lines.map((line) => line.replace(/^.*frame\.ini(:\d+: )/i, '$1'));
  const expectedWarnings = withoutPlace(native.stderr);
  assert.equal(expectedWarnings.length, 2, native.stderr.join('\n'));
  const unframed = headlessShots(quickDir, `${kArticleWords} shot:article.png`)['article.png'];

  const dropFramed = (page) => page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, data] of files) {
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    }
    document.querySelector('[data-emag-issue]').dispatchEvent(
      new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, ['frame.ini', 'head.ans', ...datNames].map((name) =>
    [name, fs.readFileSync(path.join(framedDir, name)).toString('base64')]));
  const cases = [
    {how: 'a directory', address: '/?issue=/fixtures/framed/', place: /fixtures\/framed\/frame\.ini:/},
    {how: 'a zip', address: '/?issue=/fixtures/framed.zip', place: /framed\.zip:FRAME\.INI:/},
    {how: 'dropped files', address: '/?issue=/fixtures/missing/', drop: dropFramed,
      place: /^emag: warning: frame\.ini:/},
  ];
  for (const {how, address, drop, place} of cases) {
    const page = await openPage(address);
    if (drop) {
      await page.locator('.emag-message').waitFor({state: 'visible'});
      await drop(page);
    }
    await page.waitForFunction(() => window.emag.frame > 0, null, {polling: 20});
    await page.evaluate((words) => window.emag.keys(words), kArticleWords);
    const shot = await page.evaluate(() => window.emag.shot());
    assert.equal((await comparePngs(page, shot, expected)).differing, 0, how);
    assert.ok((await comparePngs(page, shot, unframed)).differing > 0, how);
    assert.deepEqual(withoutPlace(page.warnings), expectedWarnings, how);
    for (const line of page.warnings) assert.match(line, place, how);
    assert.deepEqual(page.errors, [], how);
    await page.close();
  }
});

test('Esc Esc ends the program with exit code 0 and leaves the headless final frame',
  async () => {
    const {page, pressed} = await openArticle();
    await page.keyboard.press('Escape');
    await untilFrame(page, pressed + kArticleAtRest + 100);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.emag.ended, null, {polling: 20, timeout: 60000});
    const end = await page.evaluate(() => ({code: window.emag.exitCode, shot: window.emag.shot(),
      state: window.emag.state()}));
    assert.equal(end.code, 0);
    assert.equal(end.state.program_ended, true);
    assert.equal(end.state.exit_code, 0);
    // The exit screen shows the cursor, whose blink phase is the frame count's: the headless run
    // ends in the same phase as the page did, by its second Esc a few frames later or earlier.
    const endFrame = (words) => {
      const shots = headlessShots(quickDir, `${words} state:end.json`);
      return JSON.parse(shots['end.json'].toString()).frame;
    };
    const exitWords = (gap) => `${kArticleWords} esc wait:${gap} esc wait:end`;
    const shift = ((end.state.frame - endFrame(exitWords(100))) % 32 + 32) % 32;
    const expected = headlessShots(quickDir, `${exitWords(100 + shift)} shot:final.png`);
    const compared = await comparePngs(page, end.shot, expected['final.png']);
    assert.equal(compared.differing, 0);
    // The final screen stays: the clock no longer runs.
    const frame = await page.evaluate(() => window.emag.frame);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.emag.frame), frame);
    await page.close();
  });

// The emulated clock runs on (the page's clock pacing it is tested on a fake clock natively),
// and never ahead of the VGA's 70.0866 frames a second by more than the few frames a host may
// catch up: a bound that a slow or loaded machine cannot break.
test('frames advance, never faster than the VGA\'s 70 a second', async () => {
  const page = await openPage('/');
  await page.evaluate(() => window.emag.ready);
  const run = await page.evaluate(async () => {
    const frame = window.emag.frame;
    const start = performance.now();
    await new Promise((resolve) => {
      const check = () => (window.emag.frame >= frame + 140 ? resolve() : setTimeout(check, 20));
      check();
    });
    return {frames: window.emag.frame - frame, seconds: (performance.now() - start) / 1000};
  });
  assert.ok(run.frames >= 140);
  assert.ok(run.frames <= run.seconds * 70.0866 + 4 + 2, `${run.frames} frames in ${run.seconds} s`);
  await page.close();
});

test('a zip of the issue with upper-case names in a folder opens, and emag.keys drives it',
  async () => {
    const page = await openPage('/?issue=/fixtures/quick.zip');
    await page.evaluate(() => window.emag.ready);
    await page.evaluate((words) => window.emag.keys(words), kArticleWords);
    const shot = await page.evaluate(() => window.emag.shot());
    const expected = headlessShots(quickDir, `${kArticleWords} shot:article.png`)['article.png'];
    assert.equal((await comparePngs(page, shot, expected)).differing, 0);
    // Bad words and dumps are refused whole, with a message that names them.
    const refusals = await page.evaluate(async () => {
      const messages = [];
      for (const words of ['down jump', 'wait:5 shot:article.png']) {
        await window.emag.keys(words).then(() => messages.push('accepted'),
          (error) => messages.push(error.message));
      }
      return messages;
    });
    assert.match(refusals[0], /jump/);
    assert.match(refusals[1], /shot:article\.png/);
    assert.match(refusals[1], /emag\.shot\(\)/);
    await page.close();
  });

test('a zip dropped onto the reader opens in a new machine; other files are refused', async () => {
  const page = await openPage('/?issue=/fixtures/missing/');
  await page.locator('.emag-message').waitFor({state: 'visible'});
  const drop = (name, base64) => page.evaluate(([fileName, data]) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], fileName));
    document.querySelector('[data-emag-issue]').dispatchEvent(
      new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, [name, base64]);

  await drop('notes.txt', Buffer.from('no issue').toString('base64'));
  await page.waitForFunction(() => /Nothing to open/.test(
    document.querySelector('.emag-message').innerText));
  assert.match(await page.locator('.emag-message').innerText(), /Dropped: notes\.txt/);

  await drop('kronik1.zip', fs.readFileSync(path.join(fixtures, 'quick.zip')).toString('base64'));
  await page.evaluate((words) => window.emag.keys(words), kArticleWords);
  assert.equal(await page.locator('.emag-message').isVisible(), false);
  assert.equal(await page.locator('canvas.emag-screen').isVisible(), true);
  const shot = await page.evaluate(() => window.emag.shot());
  const expected = headlessShots(quickDir, `${kArticleWords} shot:article.png`)['article.png'];
  assert.equal((await comparePngs(page, shot, expected)).differing, 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an issue that cannot be opened shows what was tried and what failed', async () => {
  const cases = [
    {issue: '/fixtures/missing/', lines: [/None of the six DAT files could be fetched/,
      /fixtures\/missing\/misc\.dat: HTTP 404/, /fixtures\/missing\/ABOUT\.DAT: HTTP 404/]},
    {issue: '/fixtures/absent.zip', lines: [/fixtures\/absent\.zip: HTTP 404/]},
    {issue: '/fixtures/nodat.zip', lines: [/nodat\.zip: no issue here \(none of misc\.dat,/]},
  ];
  for (const {issue, lines} of cases) {
    const page = await openPage(`/?issue=${issue}`);
    const failure = await page.evaluate(() => window.emag.ready.then(() => null,
      (error) => error.message));
    assert.ok(failure, issue);
    const message = page.locator('.emag-message');
    await message.waitFor({state: 'visible'});
    const text = await message.innerText();
    assert.match(text, /The issue cannot be opened/, issue);
    for (const line of lines) assert.match(text, line, issue);
    assert.equal(await page.locator('canvas.emag-screen').isVisible(), false, issue);
    await page.close();
  }
});

test('each reader of a page runs its own machine, only the focused one takes keys, and the ' +
  'reader\'s keys never scroll the page', async () => {
  const page = await openPage('/fixtures/two-readers.html');
  await page.evaluate(() => Promise.all([...document.querySelectorAll('[data-emag-issue]')]
    .map((element) => element.emag.ready)));
  assert.ok(await page.evaluate(() => window.emag === document.getElementById('first').emag));
  // During the sample's long intro the keys wait in the BIOS buffer, where state() shows them.
  for (const key of ['ArrowDown', 'PageDown', 'Space', 'End', 'ArrowUp']) {
    await page.keyboard.press(key);
  }
  const buffers = () => page.evaluate(() => ['first', 'second'].map((id) =>
    document.getElementById(id).emag.state().key_buffer));
  await page.waitForFunction(() => window.emag.state().key_buffer.length === 5, null,
    {polling: 20, timeout: 10000});
  assert.deepEqual(await buffers(), [[0x5000, 0x5100, 0x3920, 0x4F00, 0x4800], []]);
  assert.equal(await page.evaluate(() => window.scrollY), 0);

  await page.evaluate(() => document.getElementById('second').focus({preventScroll: true}));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('second').emag.state()
    .key_buffer.length === 1, null, {polling: 20, timeout: 10000});
  assert.deepEqual((await buffers())[1], [0x1C0D]);
  assert.equal((await buffers())[0].length, 5);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await page.close();
});

test('enhanced-keys gives the 101-key keyboard\'s words, as the window\'s option does', async () => {
  const cases = [
    {query: '/', words: [0x5000, 0x1C0D, 0x4900]},
    {query: '/?enhanced-keys', words: [0x50E0, 0xE00D, 0x49E0]},
  ];
  for (const {query, words} of cases) {
    const page = await openPage(query);
    await page.evaluate(() => window.emag.ready);
    // The sample's intro reads no key while it rolls: they wait in the BIOS buffer.
    for (const key of ['ArrowDown', 'NumpadEnter', 'PageUp']) await page.keyboard.press(key);
    await page.waitForFunction(() => window.emag.state().key_buffer.length === 3, null,
      {polling: 20, timeout: 10000});
    assert.deepEqual(await page.evaluate(() => window.emag.state().key_buffer), words, query);
    await page.close();
  }
});

test('on a HiDPI screen the canvas holds the frame at a whole factor of the display\'s pixels, ' +
  'each pixel a crisp block', async () => {
  const cases = [
    {ratio: 1, viewport: [960, 720], canvas: [720, 400]},
    {ratio: 2, viewport: [960, 720], canvas: [1440, 800]},
    {ratio: 3, viewport: [800, 600], canvas: [2160, 1200]},
    {ratio: 1, viewport: [480, 360], canvas: [720, 400]},
  ];
  for (const {ratio, viewport, canvas} of cases) {
    const page = await browser.context.newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', {width: viewport[0],
      height: viewport[1], deviceScaleFactor: ratio, mobile: false});
    await page.goto(new URL('/?issue=/fixtures/quick/', base).href);
    await page.evaluate(() => window.emag.ready);
    await page.keyboard.press('Space');
    await page.keyboard.press('Enter');
    await untilFrame(page, await page.evaluate(() => window.emag.frame) + kArticleAtRest);
    // What the screen canvas itself shows (its picture as the compositor has it), against the
    // frame: each frame pixel the same colour over its whole block of the canvas's pixels.
    const shown = await page.evaluate(async () => {
      const screen = document.querySelector('canvas.emag-screen');
      const box = screen.getBoundingClientRect();
      const pixels = async (url) => {
        const image = await createImageBitmap(await (await fetch(url)).blob());
        const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
        context.drawImage(image, 0, 0);
        return {width: image.width, data: context.getImageData(0, 0, image.width,
          image.height).data};
      };
      const drawn = await pixels(screen.toDataURL());
      const frame = await pixels(window.emag.shot());
      const factor = drawn.width / frame.width;
      let differing = 0;
      for (let i = 0; i < drawn.data.length; i += 4) {
        const x = Math.floor((i / 4) % drawn.width / factor);
        const y = Math.floor((i / 4) / drawn.width / factor);
        const j = (y * frame.width + x) * 4;
        for (let k = 0; k < 3; ++k) differing += drawn.data[i + k] !== frame.data[j + k] ? 1 : 0;
      }
      return {backing: [screen.width, screen.height], box: [box.width, box.height], differing};
    });
    const label = `${ratio}x at ${viewport.join('x')}`;
    assert.deepEqual(shown.backing, canvas, label);
    assert.equal(shown.differing, 0, label);
    // The monitor's 4:3, as large as the page allows.
    assert.deepEqual(shown.box, [viewport[0], viewport[0] * 3 / 4], label);
    await page.close();
  }
});
