#!/usr/bin/env bash
# Configures and builds emag with one of the CMake presets of CMakePresets.json (default:
# "default", into build/), which hold the generator and the build type for every script. Extra
# arguments go to CMake's configure step, e.g. scripts/build.sh asan -DEMAG_WERROR=ON. A first
# argument that is no preset's name is taken as a build directory for the default preset. With
# EMAG_BUILD_TARGETS="emag sample_issue" only those targets (and what they need) are built.
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: one for each core).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
# The "run" preset builds no tests, so it needs only what building and running needs.
if [ "$preset" = run ]; then
  bash scripts/deps.sh run
else
  bash scripts/deps.sh
fi
binary_dir=()
if ! cmake --list-presets 2>/dev/null | grep "^  \"$preset\"" >/dev/null; then
  binary_dir=(-B "$preset")
  preset=default
fi
cmake --preset "$preset" "${binary_dir[@]}" "$@" >/dev/null
targets=()
for target in ${EMAG_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
build_dir=${binary_dir[1]:-}
if [ -z "$build_dir" ]; then
  cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
else
  cmake --build "$build_dir" -j"$jobs" "${targets[@]}"
fi
