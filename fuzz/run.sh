#!/usr/bin/env bash
# run.sh BUILD_DIR SECONDS: runs every fuzz target of a fuzz build for SECONDS each, on a
# work corpus grown from the generated seeds. Fails at the first target that finds a fault.
set -euo pipefail
build="$1"
seconds="${2:-20}"
work="$build/fuzz-run"
rm -rf "$work/seeds"
mkdir -p "$work"
"$build/fuzz/fuzz_make_seeds" "$work/seeds"

passed=0
failed=0
for target in "$build"/fuzz/fuzz_*; do
  name="$(basename "$target")"
  name="${name#fuzz_}"
  [ "$name" = "make_seeds" ] && continue
  corpus="$work/corpus/$name"
  mkdir -p "$corpus" "$work/seeds/$name"
  echo "-- fuzz $name for ${seconds}s"
  if "$target" -max_total_time="$seconds" -max_len=81000 -timeout=10 -dict="$(dirname "$0")/chunks.dict" -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$work/$name-" "$corpus" "$work/seeds/$name" \
       >"$work/$name.log" 2>&1; then
    tail -n 3 "$work/$name.log"
    passed=$((passed + 1))
  else
    tail -n 40 "$work/$name.log"
    echo "fuzz target $name found a fault; the input is in $work/$name-*"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
