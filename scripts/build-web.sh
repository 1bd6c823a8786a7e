#!/usr/bin/env bash
# Builds the web page into build-web/site/: index.html, emag.js (the page's script with the
# module's loader), emag-core.wasm and sample/ with the sample issue's DAT files and its
# frame, each file with its .gz (and .br) beside it for a server that sends them compressed.
# It installs what it needs first: the Debian packages (scripts/deps.sh, Emscripten, chromium
# for the browser tests and brotli among them), and the npm packages of web/package.json.
#
# The generators of program data (host programs) and the sample issue come from a native build:
# build-web/native, or the one EMAG_NATIVE_BUILD names (such as build/, built already). The
# module is the main tree configured with Emscripten (the "web" preset, into build-web/wasm).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh
(cd web && npm ci --no-audit --no-fund --loglevel=error)

native=${EMAG_NATIVE_BUILD:-build-web/native}
if [ -z "${EMAG_NATIVE_BUILD:-}" ]; then
  # The reader, the editors' tool and the sample issue: the tests' references and fixtures.
  EMAG_BUILD_TARGETS="emag emag-dat sample_issue" bash scripts/build.sh web-native
fi
native=$(cd "$native" && pwd)

# Emscripten's optimizer needs acorn, which Debian keeps in its own module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
wasm=build-web/wasm
mkdir -p "$wasm"
if ! emcmake cmake --preset web -DEMAG_NATIVE_BUILD="$native" >"$wasm/configure.log" 2>&1; then
  cat "$wasm/configure.log" >&2
  exit 1
fi
cmake --build --preset web -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html "$site/"
cp "$wasm/emag-core.wasm" "$site/"
{
  echo "/* emag: a DOS text-mode magazine reader in the browser. MIT licence. */"
  echo "(function () {"
  echo "const emagModuleBytes = $(stat -c %s "$site/emag-core.wasm");"
  cat "$wasm/emag-core.js"
  cat web/emag.js
  echo "})();"
} >"$site/emag.js"
# The sample issue as the native build installs it: its DAT files and its frame.
staging=build-web/sample-install
rm -rf "$staging"
cmake --install "$native" --component sample --prefix "$root/$staging" >/dev/null
cp -r "$staging/share/emag/sample" "$site/sample"
node --check "$site/emag.js"
# The compressed copies a server sends to a browser that takes them (scripts/serve-web.sh).
find "$site" -type f ! -name '*.gz' ! -name '*.br' -print0 | while IFS= read -r -d '' file; do
  gzip -9 -n -k -f "$file"
  if command -v brotli >/dev/null; then brotli -q 11 -k -f "$file"; fi
done
echo "built $root/$site: $(du -sh "$site" | cut -f1)"
