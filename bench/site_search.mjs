// The search of a collection's site in headless Chromium: after the index page has loaded, a
// search for a phrase that one article holds, timed to its first result's data, with the bytes
// of the search index read for it. Goals: that article first, <= 150 ms, <= 300 KB.
// Usage: node bench/site_search.mjs SITE_DIR PHRASE EXPECTED_PAGE   (bench/site_archive.sh)
import {launchBrowser, startServer} from '../tests/web/harness.mjs';

const [siteDir, phrase, expected] = process.argv.slice(2);
const {server, url} = await startServer(siteDir);
const browser = await launchBrowser();
let failed = false;
try {
  const page = await browser.context.newPage();
  let bytes = 0;
  let counting = false;
  page.on('response', async (response) => {
    if (!counting || !response.url().includes('/pagefind/')) return;
    if (/pagefind-ui\./.test(response.url())) return;
    try {
      bytes += (await response.body()).length;
    } catch {
      // a response without a body adds nothing
    }
  });
  await page.goto(`${url}fixtures/index.html`, {waitUntil: 'load'});
  counting = true;
  const found = await page.evaluate(async (words) => {
    const start = performance.now();
    const pagefind = await import('./pagefind/pagefind.js');
    const search = await pagefind.search(`"${words}"`);
    const first = search.results.length ? await search.results[0].data() : null;
    return {ms: performance.now() - start, url: first ? first.url : '', count: search.results.length};
  }, phrase);
  await page.waitForTimeout(200);
  counting = false;
  const kb = bytes / 1024;
  const first = found.url.endsWith(expected);
  const line = (name, value, goal, pass) => {
    failed ||= !pass;
    console.log(`${name.padEnd(44)} ${value.padStart(8)}      goal ${goal.padEnd(10)} ${pass ? 'PASS' : 'FAIL'}`);
  };
  line('search: the article first', found.url.replace(/^.*issues\//, ''), 'first', first);
  line('search: time to the first result', `${found.ms.toFixed(0)} ms`, '<= 150 ms', found.ms <= 150);
  line('search: index read', `${kb.toFixed(0)} KB`, '<= 300 KB', kb <= 300);
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
