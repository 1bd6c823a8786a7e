#!/usr/bin/env bash
# Serves the page that scripts/build-web.sh built on http://127.0.0.1:PORT/ (default 8000), for
# a try in a browser: open http://127.0.0.1:8000/ for the sample issue, or
# http://127.0.0.1:8000/?issue=URL for another (a directory of DAT files or a .zip). Each file
# goes compressed as the build wrote it beside (.br, .gz) to a browser that takes that
# (scripts/serve-web.py). PORT 0 takes a free port; the first line printed names it.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
if [ ! -f build-web/site/index.html ]; then
  echo "serve-web: no page yet; run scripts/build-web.sh first" >&2
  exit 1
fi
exec python3 scripts/serve-web.py build-web/site "$port"
