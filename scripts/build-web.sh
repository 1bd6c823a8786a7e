#!/usr/bin/env bash
# Builds the web page into build-web/site/: index.html, emag.js (the page's script with the
# module's loader), emag-core.wasm and sample/ with the sample issue's DAT files and its frame. It installs
# what it needs first: Debian's emscripten, node-acorn (for Emscripten's optimizer under a
# Node.js that is not Debian's) and chromium (for the browser tests), and the npm packages of
# web/package.json.
#
# The program data that build steps make, and the sample issue, come from a native build:
# build-web/native, or the one EMAG_NATIVE_BUILD names (such as build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

packages=(emscripten node-acorn chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
bash scripts/deps.sh "${packages[@]}"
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
if ! emcmake cmake -S web -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DEMAG_NATIVE_BUILD="$native" >"$wasm/configure.log" 2>&1; then
  cat "$wasm/configure.log" >&2
  exit 1
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --build "$wasm" -j"$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site/sample"
cp web/index.html "$site/"
cp "$wasm/emag-core.wasm" "$site/"
{
  echo "/* emag: a DOS text-mode magazine reader in the browser. MIT licence. */"
  echo "(function () {"
  cat "$wasm/emag-core.js"
  cat web/emag.js
  echo "})();"
} >"$site/emag.js"
for dat in misc intrface int-art bbs-pack top20 about; do
  cp "$native/sample/$dat.dat" "$site/sample/"
done
# The sample's own frame: its frame file and the header picture that it names.
if [ -f "$native/sample/frame.ini" ]; then
  cp "$native/sample/frame.ini" "$site/sample/"
  header=$(sed -n 's/^[[:space:]]*header[[:space:]]*=[[:space:]]*\([^[:space:]]*\)[[:space:]]*$/\1/p' \
    "$native/sample/frame.ini" | tail -n 1)
  if [ -n "$header" ]; then cp "$native/sample/$header" "$site/sample/"; fi
fi
node --check "$site/emag.js"
echo "built $root/$site: $(du -sh "$site" | cut -f1)"
