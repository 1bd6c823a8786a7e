// The search of a collection's site in headless Chromium: after the index page has loaded, a
// search for a phrase that one article holds, through every shard of the index as the pages'
// search box merges them (pagefind/search.js names them), timed to its first result's data,
// with the bytes read for it: the index (each shard's entry and meta files, the index chunks and
// the fragments the query needs) apart from Pagefind's program (pagefind.js, its worker and its
// WebAssembly, the same at any size). Goals: that article first, <= 150 ms, <= 300 KB of index.
// Usage: node bench/site_search.mjs SITE_DIR PHRASE EXPECTED_PAGE OTHER_PHRASE
//   (bench/site_archive.sh)
import fs from 'node:fs';
import path from 'node:path';

import {launchBrowser, startServer} from '../tests/web/harness.mjs';

const [siteDir, phrase, expected, otherPhrase] = process.argv.slice(2);
const script = fs.readFileSync(path.join(siteDir, 'pagefind/search.js'), 'utf8');
const shards = JSON.parse(script.match(/var shards = (\[.*\]);/)[1]);
const {server, url} = await startServer(siteDir);
const browser = await launchBrowser();
let failed = false;
try {
  const page = await browser.context.newPage();
  const kinds = {entry: 0, meta: 0, chunks: 0, fragments: 0, program: 0};
  const kindOf = (address) => {
    if (/pagefind-entry\.json$/.test(address)) return 'entry';
    if (/\.pf_meta$/.test(address)) return 'meta';
    if (/\.pf_index$/.test(address)) return 'chunks';
    if (/\.pf_fragment$/.test(address)) return 'fragments';
    if (/\/(pagefind\.js|pagefind-worker\.js|wasm\.[^/]*\.pagefind)$/.test(address)) return 'program';
    return null;  // the UI's own files
  };
  // Counted as the server sends them: the files' sizes (Pagefind's files are compressed
  // already and are sent as they are).
  let counting = false;
  server.on('request', (request) => {
    const address = decodeURIComponent(new URL(request.url, url).pathname);
    if (!counting || !address.startsWith('/fixtures/pagefind/')) return;
    const kind = kindOf(address);
    if (!kind) return;
    try {
      kinds[kind] += fs.statSync(path.join(siteDir, address.slice('/fixtures/'.length))).size;
    } catch {
      // a file that is not there adds nothing
    }
  });
  await page.goto(`${url}fixtures/index.html`, {waitUntil: 'load'});
  counting = true;
  const found = await page.evaluate(async ([words, names]) => {
    const start = performance.now();
    const here = new URL('pagefind/', document.baseURI).pathname;
    const pagefind = await import(`${here}${names[0]}/pagefind.js`);
    // As pagefind/search.js does: the other shards merged into the first one's at once.
    await Promise.all(names.slice(1).map((name) => pagefind.mergeIndex(`${here}${name}/`)));
    const search = await pagefind.search(`"${words}"`);
    const first = search.results.length ? await search.results[0].data() : null;
    return {ms: performance.now() - start, url: first ? first.url : '', count: search.results.length};
  }, [phrase, shards]);
  await page.waitForTimeout(200);
  counting = false;
  // Another phrase, once the index is loaded: what a search costs after the box has loaded its
  // program and the shards' entries and meta files.
  found.loadedMs = await page.evaluate(async ([words, name]) => {
    const pagefind = await import(new URL(`pagefind/${name}/pagefind.js`, document.baseURI).pathname);
    const start = performance.now();
    const search = await pagefind.search(`"${words}"`);
    if (search.results.length) await search.results[0].data();
    return performance.now() - start;
  }, [otherPhrase, shards[0]]);
  const kb = (bytes) => bytes / 1024;
  const index = kinds.entry + kinds.meta + kinds.chunks + kinds.fragments;
  const first = found.url.endsWith(expected);
  const line = (name, value, goal = '', pass = true) => {
    failed ||= !pass;
    const verdict = goal ? (pass ? 'PASS' : 'FAIL') : '';
    console.log(`${name.padEnd(44)} ${value.padStart(8)}      ${goal ? `goal ${goal.padEnd(10)} ` : ''}${verdict}`);
  };
  line('search: shards', `${shards.length}`);
  line('search: the article first', found.url.replace(/^.*issues\//, ''), 'first', first);
  line('search: time to the first result', `${found.ms.toFixed(0)} ms`, '<= 150 ms', found.ms <= 150);
  line('search: another one, the index loaded', `${found.loadedMs.toFixed(0)} ms`);
  line('search: index read', `${kb(index).toFixed(0)} KB`, '<= 300 KB', kb(index) <= 300);
  for (const kind of ['entry', 'meta', 'chunks', 'fragments']) {
    line(`  of which ${kind}`, `${kb(kinds[kind]).toFixed(0)} KB`);
  }
  line('search: Pagefind\'s program read', `${kb(kinds.program).toFixed(0)} KB`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
