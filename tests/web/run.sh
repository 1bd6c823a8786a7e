#!/usr/bin/env bash
# Runs the browser tests against the page that scripts/build-web.sh built (build-web/site/),
# with the headless references from the same native build (EMAG_NATIVE_BUILD, default
# build-web/native).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -f build-web/site/emag.js ]; then
  echo "tests/web: no page built; run scripts/build-web.sh first" >&2
  exit 1
fi
export EMAG_NATIVE_BUILD=${EMAG_NATIVE_BUILD:-build-web/native}
exec node --test --test-concurrency=1 tests/web/
