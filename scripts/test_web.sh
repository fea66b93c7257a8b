#!/usr/bin/env bash
# Builds the browser version (scripts/build_web.sh, reusing its library cache) and plays it in
# headless Chromium (tests/web/web_test.py). Called by scripts/test.sh; runnable alone.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
need=()
for pkg in chromium python3-websocket; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_if_needed apt-get update
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "${need[@]}"
fi
bash scripts/build_web.sh
# Debian's interpreter: it is the one with the websocket module.
/usr/bin/python3 tests/web/web_test.py "$@"
