#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each for a few seconds (default 10, or the first argument). For CI: any crash, leak or
# sanitizer report fails the run. The build goes to build-fuzz/ unless FUZZ_BUILD_DIR says.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
cmake --preset fuzz -B "$build_dir" >/dev/null
# The targets are listed once, in fuzz/CMakeLists.txt, which writes them to targets.txt.
mapfile -t targets <"$build_dir/fuzz/targets.txt"
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets listed in $build_dir/fuzz/targets.txt" >&2
  exit 1
fi
cmake --build "$build_dir" -j"$(nproc)" --target fuzz_all
# First inputs for the targets that read archives, frame files and key sequences.
seeds="$build_dir/fuzz-seeds"
rm -rf "$seeds"
python3 fuzz/make_seeds.py "$seeds"

for t in "${targets[@]}"; do
  corpus="$build_dir/fuzz-corpus/$t"
  artifacts="$build_dir/fuzz-artifacts"
  log="$build_dir/fuzz-$t.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$t for ${seconds}s"
  status=0
  inputs=("$corpus")
  if [ -d "$seeds/$t" ]; then inputs+=("$seeds/$t"); fi
  "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$artifacts/$t-" "${inputs[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz_$t found a fault (exit status $status); the input is in $artifacts"
    exit 1
  fi
  grep -E '^#[0-9]+.*DONE' "$log" || tail -n 1 "$log"
done
# ANSI art again with inputs up to 1 MB, from floods of erase sequences on the tallest canvas,
# and a short timeout: any input of that size must stay far below a second.
corpus="$build_dir/fuzz-corpus/ansi-large"
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import sys
# The first byte is the target's options byte (iCE, crop).
for i, flood in enumerate([b"\x1b[2J", b"\x1b[H\x1b[J", b"\x1b[4096H\x1b[1J", b"\x1b[2K\n"]):
    data = bytearray(b"\x00\x1b[4096Hx")
    while len(data) < 1 << 20:
        data += flood
    open(f"{sys.argv[1]}/flood-{i}", "wb").write(bytes(data[: 1 << 20]))
PY
log="$build_dir/fuzz-ansi-large.log"
echo "== fuzz_ansi with 1 MB inputs for ${seconds}s"
status=0
"$build_dir/fuzz/fuzz_ansi" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=2048 \
  -timeout=3 -artifact_prefix="$build_dir/fuzz-artifacts/ansi-large-" "$corpus" >"$log" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "fuzz_ansi with large inputs found a fault (exit status $status); the input is in" \
    "$build_dir/fuzz-artifacts"
  exit 1
fi
grep -E '^#[0-9]+.*DONE' "$log" || tail -n 1 "$log"
echo "all fuzz targets ran clean"
