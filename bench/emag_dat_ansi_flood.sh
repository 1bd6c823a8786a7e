#!/usr/bin/env bash
# Renders hostile ANSI files of 1 MB, floods of erase sequences on a 4096-row canvas, to PNG as
# a whole process, and prints each time with the PASS or FAIL of the goal: under one second
# for any 1 MB input.
# Usage: bench/emag_dat_ansi_flood.sh [BUILD_DIR]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}

source bench/common.sh
release_build "$build_dir" -- emag-dat
emag_dat=$build_dir/tools/emag-dat/emag-dat

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each file: a character on the last of the 4096 rows, so that the canvas is as tall as it
# gets, then one sequence again and again up to 1 MB.
python3 - "$work" <<'EOF'
import sys
floods = {
    "clear-screen": b"\x1b[2J",
    "clear-screen-colours": b"\x1b[31m\x1b[2J\x1b[42m\x1b[2J",
    "erase-below": b"\x1b[H\x1b[J",
    "erase-above": b"\x1b[4096H\x1b[1J",
    "erase-line": b"\x1b[2K",
    "erase-and-write": b"\x1b[2J\x1b[2048Hx",
}
for name, flood in floods.items():
    data = bytearray(b"\x1b[4096Hx")
    while len(data) < 1 << 20:
        data += flood
    open(f"{sys.argv[1]}/{name}.ans", "wb").write(bytes(data[: 1 << 20]))
EOF

status=0
echo "render of 1 MB ANSI erase floods, whole process (goal: each under 1 s):"
for art in "$work"/*.ans; do
  start=$(date +%s%N)
  "$emag_dat" render "$art" -o "$work/out.png" --force >/dev/null
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  verdict=PASS
  if [ "$ms" -ge 1000 ]; then
    verdict=FAIL
    status=1
  fi
  printf "  %-22s %6d ms  %s\n" "$(basename "$art" .ans)" "$ms" "$verdict"
done
exit $status
