#!/usr/bin/env bash
# Builds emag and opens the sample issue with it. Arguments go to emag, e.g.
#   scripts/run.sh --headless --keys "wait:200 enter wait:300 shot:article.png esc wait:end"
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >/dev/null
data_dir=build/sample
if [ ! -f "$data_dir/misc.dat" ]; then
  data_dir=$(mktemp -d)  # no sample issue built: the reader runs through on black screens
fi
exec build/src/app/emag --data-dir "$data_dir" "$@"
