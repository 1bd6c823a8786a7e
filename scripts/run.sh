#!/usr/bin/env bash
# Builds emag and the sample issue, and nothing else (the "run" preset, into build-run/, with no
# tests, so that only what building and running needs is installed: scripts/deps.sh run), then
# opens the sample with it. The build's progress goes to standard error, so that a headless
# run's final screen alone is on standard output. Arguments go to emag, e.g.
#   scripts/run.sh --headless --keys "wait:200 enter wait:300 shot:article.png esc wait:end"
set -euo pipefail
cd "$(dirname "$0")/.."
EMAG_BUILD_TARGETS="emag sample_issue" bash scripts/build.sh run >&2
exec build-run/src/app/emag --data-dir build-run/sample "$@"
