#!/usr/bin/env bash
# Serves the staged page, build-web/site/ (made by scripts/build_web.sh), on this machine only, for
# a local browser: nothing of the build tree but the files a deployment holds (scripts/serve_web.py).
#   bash scripts/serve_web.sh [PORT] [FOLDER] [--quiet]   # default 8080 and build-web/site; then
#                                                         # open the address it prints (PORT 0: any)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
folder=${2:-$repo/build-web/site}
[ -f "$folder/index.html" ] || { echo "no $folder/index.html: run bash scripts/build_web.sh first" >&2; exit 1; }
exec python3 "$repo/scripts/serve_web.py" --port "$port" "${@:3}" "$folder"
