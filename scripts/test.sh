#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first a
# plain build, then one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
bash "$root/scripts/setup.sh"

echo "== build and test"
bash "$root/scripts/build.sh" build-test -DTESSARY_TESTS=ON -DTESSARY_BENCH=ON
ctest --test-dir "$root/build-test" -j "$jobs" --output-on-failure

echo "== build and test with sanitizers"
bash "$root/scripts/build.sh" build-asan -DTESSARY_TESTS=ON -DTESSARY_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure

echo "== build the fuzz targets with clang and run each on its seeds"
bash "$root/scripts/fuzz.sh" 60
