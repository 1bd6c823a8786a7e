#!/usr/bin/env bash
# Configures and builds emag into a build directory (default: build/). Extra arguments go to
# CMake's configure step, e.g. scripts/build.sh build-asan -DEMAG_SANITIZE=ON. With
# EMAG_BUILD_TARGETS="emag sample_issue" only those targets (and what they need) are built.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
bash scripts/deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
else
  cmake -S . -B "$build_dir" "$@" >/dev/null
fi
targets=()
for target in ${EMAG_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
