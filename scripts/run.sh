#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build/release" -DNIMBREL_TESTS=OFF
"$top/build/release/tools/nimbrel-cli" "$top/tools/demo.nbs"
