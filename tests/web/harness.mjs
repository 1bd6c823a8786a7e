// What the browser tests share: a local server for the built page and the tests' own fixtures,
// Debian's chromium driven by playwright-core, the native emag for the headless references,
// and pixel helpers that run in the page.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// playwright-core is installed in web/ by scripts/build-web.sh.
const {chromium} = createRequire(path.join(root, 'web/package.json'))('playwright-core');
export const site = path.join(root, 'build-web/site');
export const native = path.resolve(root, process.env.EMAG_NATIVE_BUILD || 'build-web/native');
export const emagBinary = path.join(native, 'src/app/emag');
export const emagDatBinary = path.join(native, 'tools/emag-dat/emag-dat');
export const sampleDir = path.join(native, 'sample');
export const datNames = ['misc.dat', 'intrface.dat', 'int-art.dat', 'bbs-pack.dat', 'top20.dat',
  'about.dat'];

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.zip': 'application/zip', '.css': 'text/css', '.json': 'application/json',
};

export function makeTempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Ends what a test file's before() started, whichever of its parts came up: the browser, the
// server and the fixtures' directory.
export async function closeAll({browser, server, fixtures}) {
  if (browser) await browser.close();
  if (server) server.close();
  if (fixtures) fs.rmSync(fixtures, {recursive: true, force: true});
}

// Serves build-web/site/ and, under /fixtures/, the files of `fixtureDir`; nothing else.
export async function startServer(fixtureDir) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const [base, rest] = pathname.startsWith('/fixtures/')
      ? [fixtureDir, pathname.slice('/fixtures/'.length)] : [site, pathname.slice(1)];
    let file = path.join(base, rest);
    if (!file.startsWith(base) || rest.split('/').includes('..')) {
      response.writeHead(403).end();
      return;
    }
    if (pathname.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404, {'content-type': 'text/plain'}).end('not found');
        return;
      }
      response.writeHead(200, {
        'content-type': types[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-store',
      }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// scripts/serve-web.py serving `folder` (default: the built page) on a free port of 127.0.0.1:
// {url, close()}.
export async function startPageServer(folder = site) {
  const child = spawn('python3', [path.join(root, 'scripts/serve-web.py'), folder, '0'],
    {stdio: ['ignore', 'pipe', 'ignore']});
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
  return {url, close: () => child.kill()};
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (scripts/build-web.sh installs it)');
}

// A fresh profile for every run; the browser's background traffic switched off.
export async function launchBrowser() {
  const profile = makeTempDir('emag-chromium-');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    args,
    viewport: {width: 960, height: 720},
    deviceScaleFactor: 1,
  });
  return {
    context,
    // The browser's main process: the one started with this profile whose parent was not.
    pid() {
      const withProfile = new Map();
      for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
          const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
          if (!command.includes(profile)) continue;
          const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
          withProfile.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
          // The process ended meanwhile.
        }
      }
      for (const [pid, parent] of withProfile) if (!withProfile.has(parent)) return pid;
      throw new Error('no browser process found');
    },
    async close() {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Runs the native emag headless on `dataDir` with `words` (and on the issue `inPack` names, when
// `dataDir` is a pack): the PNG files that its shot: words wrote, by name, and the lines it wrote
// to stderr. The script may end while the program still runs (status 3).
export function headlessRun(dataDir, words, inPack = null) {
  const out = makeTempDir('emag-headless-');
  try {
    const issue = inPack === null ? ['--data-dir', dataDir] : [dataDir, inPack];
    const run = spawnSync(emagBinary,
      [...issue, '--headless', '--out', out, '--keys', words],
      {stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8'});
    if (run.status !== 0 && run.status !== 3) {
      process.stderr.write(run.stderr || '');
      throw new Error(`emag --headless --keys "${words}" ended with ${run.status}`);
    }
    const shots = {};
    for (const name of fs.readdirSync(out)) shots[name] = fs.readFileSync(path.join(out, name));
    return {shots, stderr: run.stderr.split('\n').filter((line) => line)};
  } finally {
    fs.rmSync(out, {recursive: true, force: true});
  }
}

export function headlessShots(dataDir, words) {
  return headlessRun(dataDir, words).shots;
}

// The sample issue with an intro of three lines instead of its long roll, so that a test
// reaches the menus in a second: misc.dat is rebuilt from a text intro and the sample's exit
// screen, the other five files are the sample's.
export function makeQuickIssue(dir) {
  fs.mkdirSync(dir, {recursive: true});
  for (const name of datNames) fs.copyFileSync(path.join(sampleDir, name), path.join(dir, name));
  const work = makeTempDir('emag-quick-');
  try {
    const exit = path.join(work, 'exit.bin');
    const intro = path.join(work, 'intro.txt');
    execFileSync(emagDatBinary, ['extract', path.join(sampleDir, 'misc.dat'), '2', '--format',
      'bin', '-o', exit]);
    fs.writeFileSync(intro, 'a short intro for the tests\n\nthe menus come next\n');
    execFileSync(emagDatBinary, ['build', path.join(dir, 'misc.dat'), '--force',
      `intro=${intro}`, `exit=${exit}`], {stdio: 'ignore'});
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
}

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A zip archive of `files` ([[path, bytes]]), deflated, as any archiver writes one.
export function makeZip(files) {
  const locals = [];
  const directory = [];
  let offset = 0;
  for (const [name, bytes] of files) {
    const nameBytes = Buffer.from(name, 'latin1');
    const data = zlib.deflateRawSync(bytes);
    const crc = crc32(bytes);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034B50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(8, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(bytes.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    locals.push(local, nameBytes, data);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014B50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(20, 6);
    entry.writeUInt16LE(8, 10);
    entry.writeUInt32LE(crc, 16);
    entry.writeUInt32LE(data.length, 20);
    entry.writeUInt32LE(bytes.length, 24);
    entry.writeUInt16LE(nameBytes.length, 28);
    entry.writeUInt32LE(offset, 42);
    directory.push(entry, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const directoryBytes = Buffer.concat(directory);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054B50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directoryBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directoryBytes, end]);
}

// Compares two PNG images (data URLs or bytes), decoded by the page: both are drawn at the
// first one's size (the second smoothly scaled when its size differs), and the answer says how
// many pixels differ and by how much on average (0-255 per channel).
export async function comparePngs(page, first, second) {
  const toUrl = (image) => typeof image === 'string' ? image
    : 'data:image/png;base64,' + Buffer.from(image).toString('base64');
  return page.evaluate(async ([a, b]) => {
    const decode = async (url) => createImageBitmap(await (await fetch(url)).blob(),
      {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const [imageA, imageB] = [await decode(a), await decode(b)];
    const {width, height} = imageA;
    const pixels = (image) => {
      const canvas = new OffscreenCanvas(width, height);
      const context = canvas.getContext('2d');
      context.imageSmoothingQuality = 'high';
      context.drawImage(image, 0, 0, width, height);
      return context.getImageData(0, 0, width, height).data;
    };
    const [pa, pb] = [pixels(imageA), pixels(imageB)];
    let differing = 0;
    let total = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) +
        Math.abs(pa[i + 2] - pb[i + 2]);
      if (d) ++differing;
      total += d;
    }
    return {width, height, sizes: [imageA.width, imageA.height, imageB.width, imageB.height],
      differing, meanDifference: total / (width * height * 3)};
  }, [toUrl(first), toUrl(second)]);
}
