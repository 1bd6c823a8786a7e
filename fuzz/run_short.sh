#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each for a few seconds (default 10, or the first argument). For CI: any crash, leak or
# sanitizer report fails the run. The build goes to build-fuzz/ unless FUZZ_BUILD_DIR says.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEMAG_BUILD_FUZZ=ON -DEMAG_SANITIZE=ON -DEMAG_BUILD_TESTS=OFF -DEMAG_BUILD_BENCH=OFF \
  -DEMAG_BUILD_SDL=OFF >/dev/null
targets=(dat ansi bin xbin sauce text crunch)
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  corpus="$build_dir/fuzz-corpus/$t"
  artifacts="$build_dir/fuzz-artifacts"
  log="$build_dir/fuzz-$t.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$t for ${seconds}s"
  status=0
  "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$artifacts/$t-" "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz_$t found a fault (exit status $status); the input is in $artifacts"
    exit 1
  fi
  grep -E '^#[0-9]+.*DONE' "$log" || tail -n 1 "$log"
done
echo "all fuzz targets ran clean"
