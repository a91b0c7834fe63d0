#!/usr/bin/env bash
# test_windows.sh WIN_BUILD_DIR [LINUX_BUILD_DIR]: builds the Windows bundle and its tests
# with MinGW-w64 as the Release build (scripts/release_options.sh) and runs them under Wine
# on the X display (Xvfb when none is set): the core's, the framework's and the editor's
# tests, the editor window, and vst3-check on the DLL; with a Linux build tree, the DLL
# must play and save as that tree's bundle does.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  # Wine's desktop keeps the display it started with: everything runs on this one.
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
linux="${2:+$(cd "$2" && pwd)}"
source "$top/scripts/release_options.sh"
opts=(--toolchain "$top/cmake/mingw-w64-x86_64.cmake" "${release_options[@]}" -DNIMBREL_BENCH=OFF)
[ -n "$linux" ] && opts+=("-DNIMBREL_LINUX_BUILD_DIR=$linux")

# One prefix and one Wine server for the run, made before the build runs its first tool in
# it: Wine's first start is the slow one.
export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1 </dev/null

"$top/scripts/build.sh" "$dir" "${opts[@]}"

# One desktop for every test, started here with its output going nowhere: a desktop that a
# test starts holds the test's output open while it ends, and refuses the next test's window.
ready="$dir/desktop-ready"
rm -f "$ready"
wine "$dir/tools/desktop-hold.exe" "$(winepath -w "$ready")" </dev/null >/dev/null 2>&1 &
hold_pid=$!
trap 'kill "$hold_pid" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 300); do
  [ -e "$ready" ] && break
  kill -0 "$hold_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$ready" ]; then
  echo "test_windows: Wine's desktop did not start on $DISPLAY"
  exit 1
fi

# The window tests fail rather than skip when no window can be made.
NIMBREL_REQUIRE_DISPLAY=1 ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
