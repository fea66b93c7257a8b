#!/usr/bin/env bash
# Serves build-web/ (made by scripts/build_web.sh) on this machine only, for a local browser.
#   bash scripts/serve_web.sh [PORT]      # default 8080; then open http://127.0.0.1:PORT/
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
[ -f build-web/index.html ] || { echo "no build-web/index.html: run bash scripts/build_web.sh first" >&2; exit 1; }
echo "Lumi's Supermarket: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
