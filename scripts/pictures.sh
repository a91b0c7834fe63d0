#!/usr/bin/env bash
# pictures.sh BUILD_DIR: remakes the pictures of the editor in docs/ (the README's and the
# manual's) with BUILD_DIR's tools/nimbrel-snapshot.
# pictures.sh BUILD_DIR --check OUT_DIR: makes them into OUT_DIR instead and compares each
# with the one in docs/, pixel by pixel; fails when one differs, is missing or is not made.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
snapshot="$build/tools/nimbrel-snapshot"
compare="$build/tools/nimbrel-png-compare"
out="$top/docs"
check=0
if [ "${2:-}" = "--check" ]; then
  check=1
  out="$3"
fi
mkdir -p "$out"

# name, then the snapshot's options: all at size 1 (1238 x 726). Skin 1 is the one a new
# user starts on, skin 0 the built-in one.
pictures=(
  "editor-arp-main:--skin 1 --page 0"
  "editor-settings:--skin 1 --page 1"
  "editor-arp-main-builtin-skin:--skin 0 --page 0"
  "editor-settings-builtin-skin:--skin 0 --page 1"
  # Close-ups for the manual (X,Y,W,H in the size-1 picture).
  "part-top-panel:--skin 1 --crop 0,0,1238,64"
  "part-input-filter:--skin 1 --crop 0,100,451,186"
  "part-arp-engine:--skin 1 --crop 0,288,451,178"
  "part-output-filter-chains:--skin 1 --crop 0,472,451,234"
  "part-settings:--skin 1 --page 1 --crop 0,100,451,440"
  "part-lanes-top:--skin 1 --crop 452,64,786,58"
  "part-matrix:--skin 1 --crop 452,122,786,316"
  "part-lanes-bottom:--skin 1 --crop 452,436,786,118"
  "part-chains:--skin 1 --crop 452,562,786,90"
  "part-monitor:--skin 1 --crop 452,652,786,56"
)

failed=0
for entry in "${pictures[@]}"; do
  name="${entry%%:*}"
  read -r -a options <<<"${entry#*:}"
  "$snapshot" --size 1 "${options[@]}" "$out/$name.png" >/dev/null
  if [ "$check" = 1 ]; then
    if [ ! -f "$top/docs/$name.png" ]; then
      echo "docs/$name.png is missing: remake the pictures with scripts/pictures.sh"
      failed=1
    elif ! "$compare" "$top/docs/$name.png" "$out/$name.png"; then
      failed=1
    fi
  fi
done
if [ "$failed" = 1 ]; then
  echo "the pictures in docs/ no longer show what the editor draws: remake them with" \
       "bash scripts/pictures.sh BUILD_DIR and look at them"
  exit 1
fi
[ "$check" = 1 ] || echo "pictures: ${#pictures[@]} written into $out"
