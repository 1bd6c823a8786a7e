#!/usr/bin/env bash
# Checks that the machine, the program, the shared text utilities and the headless host compile
# with Emscripten 3.1.6 (libc++ 13), which a browser host will build them with: every source is
# compiled with -fsyntax-only and warnings on. PNG files (src/common/png/, on libpng) are no
# part of them.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v em++ >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -q emscripten >/dev/null
fi
status=0
count=0
folders=(src/common src/pc src/data src/screen src/dosenv src/vga src/viewer src/driver
         src/host/common src/host/headless)
patterns=()
# With the glob pathspec, * stays inside its folder: src/common/png/ is not taken.
for folder in "${folders[@]}"; do patterns+=(":(glob)$folder/*.cpp"); done
for f in $(git ls-files "${patterns[@]}"); do
  count=$((count + 1))
  if ! out=$(em++ -std=c++20 -I. -fsyntax-only -Wall -Wextra -Wpedantic -Werror "$f" 2>&1); then
    echo "== $f"
    echo "$out"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "all $count sources compile with $(em++ --version | head -n 1)"
fi
exit $status
