#!/usr/bin/env bash
# Sets everything up and runs the whole test suite twice: a normal build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build, both with warnings as errors.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
jobs="$(nproc)"

echo "== release build"
"$top/scripts/build.sh" "$top/build/test-release" -DNIMBREL_WERROR=ON
ctest --test-dir "$top/build/test-release" --output-on-failure -j "$jobs"

echo "== sanitizer build"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$top/scripts/build.sh" "$top/build/test-asan" -DNIMBREL_WERROR=ON -DNIMBREL_SANITIZE=ON -DNIMBREL_BENCH=OFF
ctest --test-dir "$top/build/test-asan" --output-on-failure -j "$jobs"
