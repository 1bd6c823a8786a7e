#!/usr/bin/env bash
# Builds emag in Release (if needed) and prints its speed and memory goals with PASS or FAIL:
#   - the scan-out of a 720x400 frame against a plain fill of the same buffer (goal: <= 3x);
#   - with the window host, its scaler against a memcpy of the window (goal: <= 3x);
#   - a headless run of 10,000 frames on the menu screen, as emulated frames a second of wall
#     time against the real 70.0866 (goal: >= 1000x);
#   - the peak resident memory of that run (goal: <= 30 MiB).
# Usage: bench/run_benchmarks.sh [--march ARCH] [BUILD_DIR]   (default: build-release)
#   --march ARCH: the build takes -march=ARCH (x86-64-v3: AVX2), in BUILD_DIR or by default in
#   build-release-ARCH, so that the goals are checked for a build tuned to the processor too.
set -euo pipefail
cd "$(dirname "$0")/.."
march=
if [ "${1:-}" = --march ]; then
  march=${2:?--march needs an architecture, such as x86-64-v3}
  shift 2
fi
build_dir=${1:-build-release${march:+-$march}}

source bench/common.sh
release_build "$build_dir" ${march:+"-DCMAKE_CXX_FLAGS=-march=$march"} -- emag emag_bench_scanout
# The sample issue makes the menu screen a real one; without it the menus run on black.
cmake --build "$build_dir" -j8 --target sample_issue >/dev/null 2>&1 || true

emag=$build_dir/src/app/emag
scanout_bench=$build_dir/bench/emag_bench_scanout
data_dir=$build_dir/sample
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -f "$data_dir/misc.dat" ]; then
  data_dir=$work/empty
  mkdir -p "$data_dir"
fi

echo "== scan-out against fill (same run) =="
"$scanout_bench" --benchmark_filter='^BM_(FillFrame|RenderFrame|RenderSplitPannedFrame)$' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json \
  >"$work/scanout.json"
while read -r label fill_ms render_ms; do
  ratio=$(python3 -c "print(f'{$render_ms / $fill_ms:.2f}')")
  printf '%s: fill %.4f ms, scan-out %.4f ms: %sx the fill (goal <= 3x) ' "$label" "$fill_ms" \
    "$render_ms" "$ratio"
  verdict "$ratio <= 3"
done < <(python3 - "$work/scanout.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
ms = lambda name: runs[name + "_median"]["cpu_time"] * scale[runs[name + "_median"]["time_unit"]]
for name, label in (("BM_RenderFrame", "frame"), ("BM_RenderSplitPannedFrame", "split-and-panned")):
    print(label, ms("BM_FillFrame"), ms(name))
PY
)

scaler_bench=$build_dir/bench/emag_bench_window_scaler
if cmake --build "$build_dir" -j8 --target emag_bench_window_scaler >/dev/null 2>&1; then
  echo "== the window's scaler against a copy of the window (same run) =="
  "$scaler_bench" --benchmark_filter='^BM_(CopyWindow|ScaleSharp)/' --benchmark_format=json \
    >"$work/scaler.json"
  while read -r label copy_ms scale_ms; do
    ratio=$(python3 -c "print(f'{$scale_ms / $copy_ms:.2f}')")
    printf '%s: copy %.4f ms, sharp scaling %.4f ms: %sx (goal <= 3x) ' "$label" "$copy_ms" \
      "$scale_ms" "$ratio"
    verdict "$ratio <= 3"
  done < <(python3 - "$work/scaler.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
ms = lambda b: b["cpu_time"] * scale[b["time_unit"]]
for n, label in (("0", "1296x972"), ("1", "1920x1080")):
    print(label, ms(runs["BM_CopyWindow/" + n]), ms(runs["BM_ScaleSharp/" + n]))
PY
)
fi

echo "== headless speed on the menu screen =="
# Two runs to the same point on the menu screen, one of them longer by 20 times 10,000 frames
# (10,000 frames alone take about as long as starting a process): the difference of their times
# is the time of those frames alone, without start-up and intro.
frames=200000
to_menu="space wait:3000"
run_emag() {  # run_emag KEYS: prints the best wall time of 5 runs, in seconds
  python3 - "$emag" "$data_dir" "$work" "$1" <<'PY'
import subprocess, sys, time
emag, data_dir, out, keys = sys.argv[1:]
best = None
for _ in range(5):
    start = time.perf_counter()
    subprocess.run([emag, "--headless", "--no-final-screen", "--data-dir", data_dir,
                    "--out", out, "--keys", keys], check=False, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best)
PY
}
base_s=$(run_emag "$to_menu state:menu.json")
long_s=$(run_emag "$to_menu wait:$frames state:after.json")
on_menu=$(python3 -c "
import json
a, b = json.load(open('$work/menu.json')), json.load(open('$work/after.json'))
print(int(not a['program_ended'] and not a['blink_enabled'] and b['frame'] - a['frame'] == $frames))")
if [ "$on_menu" != 1 ]; then
  echo "the run did not stay on the menu screen for $frames frames"
  status=1
fi
speed=$(python3 -c "print(f'{$frames / max($long_s - $base_s, 1e-6) / 70.0866:.0f}')")
printf '10,000 frames in %.4f s: %sx real time (goal >= 1000x) ' \
  "$(python3 -c "print(max($long_s - $base_s, 0) * 10000 / $frames)")" "$speed"
verdict "$speed >= 1000"

echo "== peak resident memory of the headless run =="
/usr/bin/time -v "$emag" --headless --no-final-screen --data-dir "$data_dir" --out "$work" \
  --keys "$to_menu wait:10000" >/dev/null 2>"$work/time.txt" || true
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
peak_mib=$(python3 -c "print(f'{$peak_kb / 1024:.1f}')")
printf '%s MiB (goal <= 30 MiB) ' "$peak_mib"
verdict "$peak_mib <= 30"

exit $status
