#!/usr/bin/env bash
# The web page's speed and size goals with PASS or FAIL (bench/web_bench.mjs says which): the
# download, navigation to the first frame, the WebAssembly scan-out against native, and the
# browser's CPU on the menu screen against an empty requestAnimationFrame page.
# Usage: bench/web_bench.sh [NATIVE_RELEASE_BUILD_DIR]   (default: build-release)
# It builds the page first (scripts/build-web.sh) and the native timing loop in the build dir.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
bash scripts/build-web.sh >/dev/null
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target emag_scanout_timing >/dev/null
export EMAG_NATIVE_BUILD=${EMAG_NATIVE_BUILD:-build-web/native}
exec node bench/web_bench.mjs "$build_dir/bench/emag_scanout_timing" build-web/wasm
