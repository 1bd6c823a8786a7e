#!/usr/bin/env bash
# Start-up of emag without a window, against a plain C++ program (an iostream "hello" built
# here with the same compiler and -O2): the wall time of one run, averaged over RUNS runs
# (default 200), for `emag --version` and for a headless run of one frame of the sample issue.
# Goal: within 2.5 times the plain program. emag loads nothing of SDL for these runs; the
# window is an executable of its own (emag-window) that emag runs only for a window.
#
#   bench/startup.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: startup.sh BUILD_DIR}
runs=${RUNS:-200}
emag=$build/src/app/emag
sample=$build/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/hello.cpp" <<'EOF'
#include <iostream>
int main() { std::cout << "hello\n"; }
EOF
"${CXX:-c++}" -O2 -o "$work/hello" "$work/hello.cpp"

# mean_ms COMMAND...: the mean wall time of one run in milliseconds.
mean_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  awk -v t=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", t / n / 1e6 }'
}

plain=$(mean_ms "$work/hello")
version=$(mean_ms "$emag" --version)
headless=$(mean_ms "$emag" --headless --keys wait:1 --max-frames 1 "$sample")
libraries=$(ldd "$emag" | wc -l)
awk -v p="$plain" -v v="$version" -v h="$headless" -v l="$libraries" 'BEGIN {
  printf "plain C++ program            %6.2f ms\n", p
  printf "emag --version               %6.2f ms  %4.2fx  %s\n", v, v / p, v / p <= 2.5 ? "PASS" : "FAIL"
  printf "emag --headless, one frame   %6.2f ms  %4.2fx\n", h, h / p
  printf "shared libraries emag loads  %d\n", l
}'
