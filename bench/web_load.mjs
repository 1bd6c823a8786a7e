// The page's start, as a reader sees it, served by scripts/serve-web.py (compressed): the time
// from asking for the address to the loading state, and to the first frame, on this machine's
// loopback and on a line throttled to 100 KB/s with 300 ms of latency. Five runs each; the
// median and the range. Run after scripts/build-web.sh: node bench/web_load.mjs
import {launchBrowser, startPageServer} from '../tests/web/harness.mjs';

const kRuns = 5;
const lines = [
  {name: 'loopback', conditions: null},
  {name: '100 KB/s, 300 ms', conditions: {offline: false, latency: 300,
    downloadThroughput: 100 * 1024, uploadThroughput: 100 * 1024}},
];

const server = await startPageServer();
const browser = await launchBrowser();
try {
  for (const {name, conditions} of lines) {
    const loading = [];
    const first = [];
    for (let run = 0; run < kRuns; ++run) {
      const page = await browser.context.newPage();
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
      if (conditions) await cdp.send('Network.emulateNetworkConditions', conditions);
      await page.goto(server.url, {waitUntil: 'commit'});
      // Both times on the page's own clock, from the start of its navigation.
      await page.waitForFunction(() => {
        const shown = document.querySelector('.emag-loading:not([hidden]), .emag-first');
        if (shown && window.loadingAt === undefined) window.loadingAt = performance.now();
        return window.loadingAt !== undefined;
      }, null, {polling: 'raf', timeout: 60000});
      await page.waitForFunction(() => window.emag && window.emag.frame > 0, null,
        {polling: 'raf', timeout: 120000});
      const times = await page.evaluate(async () => {
        await window.emag.ready;
        return {loading: window.loadingAt, first: performance.now()};
      });
      loading.push(times.loading);
      first.push(times.first);
      await cdp.detach();
      await page.close();
    }
    const show = (values) => {
      const sorted = [...values].sort((a, b) => a - b);
      return `${sorted[sorted.length >> 1].toFixed(0)} ms (${sorted[0].toFixed(0)} to ` +
        `${sorted[sorted.length - 1].toFixed(0)})`;
    };
    console.log(`${name}: loading state ${show(loading)}, first frame ${show(first)}`);
  }
} finally {
  await browser.close();
  server.close();
}
