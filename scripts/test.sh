#!/usr/bin/env bash
# Builds everything from scratch and runs every test twice: a plain Release build, then the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, where any report fails the run; between
# the two, the browser build played in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

# The package test (ctest -R install_and_package) runs lintian and AppStream's and the desktop
# file's validators; one that is missing is skipped there, said here so that it is not missed.
for tool in lintian appstreamcli desktop-file-validate; do
  command -v "$tool" > /dev/null || echo "note: $tool is not installed: the package test skips its check"
done

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

echo "== Browser build, played in headless Chromium"
bash scripts/test_web.sh

echo "== Sanitizer build and tests"
# intercept_tls_get_addr=0: with Debian 12's glibc the sanitizer's own record of dynamic TLS
# blocks (those of the GL driver's libraries) goes stale, and the leak checker's thread walk then
# crashes by itself at exit ("Tracer caught signal 11" on a "DTLS" range at a tiny address).
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMI_SANITIZE=ON -DLUMI_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900
bash scripts/reliability.sh
