#!/usr/bin/env bash
# The reliability harnesses in their long form: a million monkey touches or more per monkey (up
# to six fingers at once), twenty minutes per fuzz target with the corpora in
# tests/reliability/corpus/ grown from what the fuzzers find (merged back minimised: commit them),
# 2,000 kill points, forty start-stop rounds under ThreadSanitizer. Builds what it needs first.
# Takes hours on a small machine; run it before a release, not on every change. Stages may be
# named (scripts/soak.sh fuzz runs only the fuzzers), as for scripts/reliability.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMI_SANITIZE=ON -DLUMI_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" >/dev/null
exec bash scripts/reliability.sh soak "$@"
