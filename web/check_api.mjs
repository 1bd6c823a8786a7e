// Holds the linked module to the two lists of web/CMakeLists.txt, so that they cannot drift from
// the C++:
//   - the C functions on the module object (`Module["_emag_run"] = ...` in the loader: every
//     EMSCRIPTEN_KEEPALIVE function gets one, listed or not) are exactly the exports;
//   - the functions of the page's module object that the C++ calls (`Module["emagPresent"]`, read
//     in the loader's EM_JS functions) are exactly the imports.
//
//   node web/check_api.mjs emag-core.js --exports NAME... --imports NAME...
import fs from 'node:fs';

function parseArguments(argv) {
  const [loader, ...rest] = argv;
  const lists = {exports: [], imports: []};
  let current = null;
  for (const word of rest) {
    if (word === '--exports' || word === '--imports') {
      current = lists[word.slice(2)];
    } else if (current) {
      current.push(word);
    } else {
      throw new Error(`unexpected argument ${word}`);
    }
  }
  return {loader, lists};
}

// The names of `Module["PREFIX..."]`, split into those assigned and those only read.
function moduleProperties(text, prefix) {
  const assigned = new Set();
  const read = new Set();
  const pattern = new RegExp(`Module\\["(${prefix}[A-Za-z0-9_]*)"\\](\\s*=(?!=))?`, 'g');
  for (const match of text.matchAll(pattern)) {
    (match[2] ? assigned : read).add(match[1]);
  }
  return {assigned, read};
}

function compare(what, listed, found) {
  const problems = [];
  for (const name of found) {
    if (!listed.has(name)) problems.push(`${what}: ${name} is in the module but not in the list`);
  }
  for (const name of listed) {
    if (!found.has(name)) problems.push(`${what}: ${name} is listed but not in the module`);
  }
  return problems;
}

const {loader, lists} = parseArguments(process.argv.slice(2));
const text = fs.readFileSync(loader, 'utf8');
// The wrappers are named with a leading underscore; the list names the C functions.
const exported = new Set([...moduleProperties(text, '_emag_').assigned].map((name) =>
  name.slice(1)));
const called = moduleProperties(text, 'emag').read;
const problems = [
  ...compare('exports', new Set(lists.exports), exported),
  ...compare('imports', new Set(lists.imports), called),
];
if (problems.length > 0) {
  for (const problem of problems) console.error(`web/CMakeLists.txt ${problem}`);
  process.exit(1);
}
