#!/usr/bin/env bash
# Builds the game (Release) and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMI_BUILD_TESTS=OFF -DLUMI_BUILD_BENCH=OFF
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/lumi "$@"
