#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job: the plug-in bundle is installed into
# the per-user VST3 folder and checked and played from there, then the core's driver runs
# the demo script.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build/release" -DNIMBREL_TESTS=OFF
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Nimbrel.vst3"
cp -r "$top/build/release/VST3/Nimbrel.vst3" "$HOME/.vst3/"
"$top/build/release/tools/vst3-check" --play "$HOME/.vst3/Nimbrel.vst3"
"$top/build/release/tools/nimbrel-cli" "$top/tools/demo.nbs"
