#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: a Release build (-O3, where g++ warns and
# fails differently), the Windows build (MinGW-w64, its tests and the bundle under Wine,
# compared with the Release build's bundle), an AddressSanitizer + UndefinedBehaviorSanitizer
# build and a ThreadSanitizer build (the host's threads at once on one plug-in object), all
# with warnings as errors; then a short run of every fuzz target.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
jobs="$(nproc)"

# The editor's tests open windows on an X display: a virtual one when none is set.
if [ -z "${DISPLAY:-}" ]; then
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "test: the virtual X display (Xvfb) did not start"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$display_file")"
  echo "== virtual X display $DISPLAY"
fi

echo "== release build"
source "$top/scripts/release_options.sh"
"$top/scripts/build.sh" "$top/build/test-release" "${release_options[@]}"
ctest --test-dir "$top/build/test-release" --output-on-failure -j "$jobs"

echo "== Windows build (MinGW-w64) under Wine"
"$top/scripts/test_windows.sh" "$top/build/test-win" "$top/build/test-release"

echo "== sanitizer build"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$top/scripts/build.sh" "$top/build/test-asan" -DNIMBREL_WERROR=ON -DNIMBREL_SANITIZE=ON -DNIMBREL_BENCH=OFF
ctest --test-dir "$top/build/test-asan" --output-on-failure -j "$jobs"

echo "== thread sanitizer build"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$top/scripts/build.sh" "$top/build/test-tsan" -DNIMBREL_WERROR=ON -DNIMBREL_TSAN=ON -DNIMBREL_BENCH=OFF
ctest --test-dir "$top/build/test-tsan" --output-on-failure -j "$jobs"

echo "== fuzz targets (clang, sanitizers, a short bounded run each)"
fuzzdir="$top/build/test-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$fuzzdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNIMBREL_FUZZ=ON -DNIMBREL_SANITIZE=ON -DNIMBREL_TESTS=OFF -DNIMBREL_BENCH=OFF >/dev/null
cmake --build "$fuzzdir" --target fuzz_all --parallel "$jobs"
"$top/fuzz/run.sh" "$fuzzdir" "${NIMBREL_FUZZ_SECONDS:-20}"
