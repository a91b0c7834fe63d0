#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job: the plug-in bundle, built in
# build/release as the Release build scripts/test.sh tests, is installed into the per-user
# VST3 folder and checked and played from there, then the core's driver runs the demo script.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
source "$top/scripts/release_options.sh"
# Without the tests, which add programs and leave the bundle as it is.
"$top/scripts/build.sh" "$top/build/release" "${release_options[@]}" -DNIMBREL_TESTS=OFF
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Nimbrel.vst3"
cp -r "$top/build/release/VST3/Nimbrel.vst3" "$HOME/.vst3/"
"$top/build/release/tools/vst3-check" --play "$HOME/.vst3/Nimbrel.vst3"
"$top/build/release/tools/nimbrel-cli" "$top/tools/demo.nbs"
