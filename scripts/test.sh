#!/usr/bin/env bash
# Builds emag with warnings as errors and runs every test once; the last lines are CTest's
# summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default -DEMAG_WERROR=ON
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
