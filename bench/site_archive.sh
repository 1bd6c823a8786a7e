#!/usr/bin/env bash
# `emag-dat site` of a generated collection (bench/site_archive_gen.py: variants of the sample
# issue with generated text, as folders, zips, zip packs and folder packs), on 4 cores:
#   - the whole site from scratch            (goal: 1,000 issues <= 120 s; 200 <= 30 s)
#   - the rerun after one issue's file changed (goal: 1,000 <= 5 s; 200 <= 3 s)
#   - an item page with its style sheets, gzip (goal: <= 60 KB)
#   - a search for a phrase of one article in headless Chromium after the page has loaded:
#     that item first, within 150 ms, reading at most 300 KB of the index (bench/site_search.mjs)
# Pagefind comes from the project's node_modules (scripts/deps.sh); the run is held to 4 cores
# with taskset, Pagefind included.
# Usage: bench/site_archive.sh [BUILD_DIR] [ISSUES]   (defaults: build-release, 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
issues=${2:-1000}

source bench/common.sh
release_build "$build_dir" -- emag-dat sample_issue
emag_dat=$(realpath "$build_dir/tools/emag-dat/emag-dat")
sample=$(realpath "$build_dir/sample")
if [ "$issues" -ge 1000 ]; then scratch_goal=120 rerun_goal=5; else scratch_goal=30 rerun_goal=3; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "generating $issues issues..."
python3 bench/site_archive_gen.py "$emag_dat" "$sample" "$work/collection" "$issues"

site() {
  taskset -c 0-3 "$emag_dat" site "$work/collection" -o "$work/site" -j 4 >/dev/null 2>&1
}
seconds() {
  local start end
  start=$(date +%s.%N)
  site
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.2f}')"
}

scratch=$(seconds)
printf '%-44s %8s s   goal <= %s s   ' "the whole site of $issues issues" "$scratch" "$scratch_goal"
verdict "$scratch <= $scratch_goal"
python3 bench/site_archive_gen.py "$emag_dat" "$sample" "$work/collection" --change 4
rerun=$(seconds)
printf '%-44s %8s s   goal <= %s s   ' "the rerun after one issue changed" "$rerun" "$rerun_goal"
verdict "$rerun <= $rerun_goal"
grep -q "this article was changed" "$work/site/issues/folders-g00-mag0004/items/int-art-1.html" ||
  { echo "FAIL: the changed issue was not made again"; status=1; }

item="$work/site/issues/folders-g00-mag0004/items/int-art-3.html"
weight=$(python3 - "$item" "$work/site" <<'PY'
import gzip, sys, os
item, site = sys.argv[1:]
files = [item, os.path.join(site, "emag.css"), os.path.join(site, "pagefind/pagefind-ui.css")]
print(f"{sum(len(gzip.compress(open(f, 'rb').read(), 9)) for f in files) / 1024:.1f}")
PY
)
printf '%-44s %8s KB  goal <= 60 KB  ' "an item page with its styles, gzip" "$weight"
verdict "$weight <= 60"

# The phrase of one issue kept in a zip (the 778th, or the last but a few of a smaller run).
target=$(((issues > 777 ? 777 : issues - 3) / 4 * 4 + 1))
phrase=$(python3 -c "import sys; sys.path.insert(0, 'bench'); import site_archive_gen as g; print(g.phrase($target))")
other=$(python3 -c "import sys; sys.path.insert(0, 'bench'); import site_archive_gen as g; print(g.phrase($target - 4))")
node bench/site_search.mjs "$work/site" "$phrase" "$(printf 'zips-mag%04d-zip/items/int-art-3.html' "$target")" \
  "$other" || status=1
exit $status
