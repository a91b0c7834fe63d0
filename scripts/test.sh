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

echo "== fuzz targets (clang, libFuzzer, bounded runs)"
fuzz="$top/build/test-fuzz"
CC=clang CXX=clang++ "$top/scripts/build.sh" "$fuzz" -DNIMBREL_WERROR=ON -DNIMBREL_FUZZ=ON -DNIMBREL_TESTS=OFF -DNIMBREL_BENCH=OFF
rm -rf "$fuzz/seeds" "$fuzz/corpus"
"$fuzz/fuzz/fuzz_make_seeds" "$fuzz/seeds"
for target in "$fuzz"/fuzz/fuzz_*; do
  name="$(basename "$target")"; name="${name#fuzz_}"
  [ "$name" = make_seeds ] && continue
  mkdir -p "$fuzz/corpus/$name"
  seeds=()
  [ -d "$fuzz/seeds/$name" ] && seeds=("$fuzz/seeds/$name")
  echo "-- $name"
  "$target" -max_total_time="${NIMBREL_FUZZ_SECONDS:-15}" -dict="$top/fuzz/chunks.dict" -print_final_stats=1 \
    "$fuzz/corpus/$name" "${seeds[@]}" 2>&1 | tail -n 4
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $name failed"; exit 1; }
done
