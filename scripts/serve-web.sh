#!/usr/bin/env bash
# Serves the page that scripts/build-web.sh built on http://127.0.0.1:PORT/ (default 8000), for
# a try in a browser: open http://127.0.0.1:8000/ for the sample issue, or
# http://127.0.0.1:8000/?issue=URL for another (a directory of DAT files or a .zip).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
if [ ! -f build-web/site/index.html ]; then
  echo "serve-web: no page yet; run scripts/build-web.sh first" >&2
  exit 1
fi
echo "emag on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
