#!/usr/bin/env bash
# `emag-dat grep` over 1,000 DAT files against GNU grep over the same text exported to plain
# files (`emag-dat text --all`, one file per DAT file), in one run, for a few patterns. Prints
# both times and the PASS or FAIL of the goal: emag-dat within 2 times GNU grep's time.
# Usage: bench/emag_dat_grep.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 5; best run kept)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
runs=${2:-5}

source bench/common.sh
release_build "$build_dir" -- emag-dat
emag_dat=$(realpath "$build_dir/tools/emag-dat/emag-dat")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1,000 DAT files in 100 folders, each of 8 records of 60 rows: lines of words in changing
# colours, a rule of box-drawing characters now and then, an accented word here and there.
python3 - "$work/dat" <<'PY'
import os, random, struct, sys
root = sys.argv[1]
rng = random.Random(16)
words = ("the a board modem pack art text screen colour issue group menu reader font block "
         "scroll page line night call sysop upload download ansi logo member release new old "
         "fast slow drawn written caf\x82 na\x8bve r\x82sum\x82").split()
def row():
    if rng.random() < 0.08:
        cells = [0xC4] * rng.randint(20, 78)
    elif rng.random() < 0.1:
        cells = []
    else:
        text, width = [], rng.randint(30, 76)
        while len(" ".join(text)) < width:
            text.append(rng.choice(words))
        cells = list(" ".join(text)[:78].encode("latin-1"))
    cells += [0x20] * (80 - len(cells))
    attr = rng.choice((0x07, 0x0F, 0x0B, 0x1E))
    return bytes(b for c in cells for b in (c, attr))
for n in range(1000):
    folder = os.path.join(root, "issue%02d" % (n // 10))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%04d.dat" % n), "wb") as f:
        for r in range(8):
            title = ("item %d" % (r + 1)).encode()
            payload = b"".join(row() for _ in range(60))
            f.write(bytes([len(title)]) + title.ljust(19, b"\0") + struct.pack("<i", len(payload)))
            f.write(payload)
PY
(cd "$work/dat" && find . -name '*.dat' | while read -r f; do
  mkdir -p "$work/txt/$(dirname "$f")"
  "$emag_dat" text --all "$f" >"$work/txt/${f%.dat}.txt"
done)

# The best of RUNS runs of a command, in milliseconds. Output goes to a file: GNU grep stops at
# the first match when it writes to /dev/null.
best_ms() {
  local best=0 start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >"$work/out" 2>&1 || true
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

export LC_ALL=C.UTF-8
status=0
echo "grep over 1000 DAT files (8 records of 60 rows each), best of $runs runs:"
for args in "modem" "-i sysop" "board|pack [a-z]+ (new|old)" "caf\u00e9|r\u00e9sum\u00e9" "-c ^the"; do
  pattern_args=$(printf '%b' "$args")
  # shellcheck disable=SC2086
  emag_ms=$(best_ms "$emag_dat" grep $pattern_args "$work/dat")
  emag_lines=$(wc -l <"$work/out")
  # shellcheck disable=SC2086
  grep_ms=$(best_ms grep -r -E $pattern_args "$work/txt")
  grep_lines=$(wc -l <"$work/out")
  verdict=$(awk -v e="$emag_ms" -v g="$grep_ms" 'BEGIN { print (e <= 2 * (g < 1 ? 1 : g)) ? "PASS" : "FAIL" }')
  [ "$verdict" = PASS ] || status=1
  printf '  %-32s emag-dat %5d ms (%d lines)  GNU grep %5d ms (%d lines)  %.2fx  %s\n' \
    "$pattern_args" "$emag_ms" "$emag_lines" "$grep_ms" "$grep_lines" \
    "$(awk -v e="$emag_ms" -v g="$grep_ms" 'BEGIN { print e / (g < 1 ? 1 : g) }')" "$verdict"
done
echo "goal: emag-dat within 2x GNU grep's time for every pattern"
exit $status
