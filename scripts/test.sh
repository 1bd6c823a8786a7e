#!/usr/bin/env bash
# Builds emag with warnings as errors and runs every test; the last lines are CTest's summary.
# A failing test is run up to twice more before it counts as failed: the window's tests drive a
# real X server, whose timing a loaded machine can upset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default -DEMAG_WERROR=ON
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:3
