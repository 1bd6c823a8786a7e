// web/check_api.mjs, which the page's build runs on the linked module: it passes a loader that
// matches both lists and fails, naming the function, on each way a list can drift from the C++.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

const checker = path.resolve(path.dirname(new URL(import.meta.url).pathname),
  '../../web/check_api.mjs');

// A loader as Emscripten writes one: a wrapper on the module object for each C function, and
// the EM_JS functions that call the page's module object.
function loader(exports, calls) {
  return [
    ...exports.map((name) => `Module["_${name}"]=function(){return(_${name}=Module["_${name}"]=` +
      `Module["asm"]["xa"]).apply(null,arguments)};`),
    ...calls.map((name) => `function Call${name}(){Module["${name}"](HEAPU8)}`),
    // A comparison is no wrapper: this name is in no list.
    'if(Module["_emag_compared"]===undefined){}',
  ].join('\n');
}

function check(text, exports, imports) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'emag-check-api-'));
  try {
    const file = path.join(dir, 'emag-core.js');
    fs.writeFileSync(file, text);
    return spawnSync(process.execPath,
      [checker, file, '--exports', ...exports, '--imports', ...imports], {encoding: 'utf8'});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test('the module and its lists agree, or the check names what differs', () => {
  const text = loader(['emag_run', 'emag_free'], ['emagPresent', 'emagSleep']);
  const cases = [
    {exports: ['emag_run', 'emag_free'], imports: ['emagPresent', 'emagSleep'], named: null},
    // A KEEPALIVE function that the list left out.
    {exports: ['emag_run'], imports: ['emagPresent', 'emagSleep'], named: 'emag_free'},
    // A listed export the module does not have.
    {exports: ['emag_run', 'emag_free', 'emag_gone'], imports: ['emagPresent', 'emagSleep'],
      named: 'emag_gone'},
    // A function of the page's module object that the C++ calls and the list does not name.
    {exports: ['emag_run', 'emag_free'], imports: ['emagPresent'], named: 'emagSleep'},
    // A listed import that nothing calls any more.
    {exports: ['emag_run', 'emag_free'], imports: ['emagPresent', 'emagSleep', 'emagOld'],
      named: 'emagOld'},
  ];
  for (const c of cases) {
    const run = check(text, c.exports, c.imports);
    if (c.named === null) {
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stderr, '');
    } else {
      assert.equal(run.status, 1, `${c.named}: ${run.stderr}`);
      assert.match(run.stderr, new RegExp(`\\b${c.named}\\b`));
      assert.equal(run.stderr.trim().split('\n').length, 1, run.stderr);
    }
  }
});
