#!/usr/bin/env bash
# compare.sh [-r ROUNDS] [-n BLOCKS] [-c CPU] REV...: builds each commit's module (Release) beside the
# tree and measures them all with one bundle_bench, built from this tree, which loads every
# build into one process and alternates between them batch by batch. Each figure is the
# median of its rounds (a round's, the median of its batches); ratios are to the first REV.
# REV "." is this tree as it is (built in build/release). Callgrind counts the instructions
# of BLOCKS blocks (0: skip). Every round runs on CPU (-c, default 1): the processors of a
# shared machine differ by twice in speed, and each build must meet the same one.
#   bench/compare.sh 44e9dd1 main .
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
rounds=9
blocks=20000
cpu=1
while getopts "r:n:c:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    n) blocks=$OPTARG ;;
    c) cpu=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-r ROUNDS] [-n BLOCKS] [-c CPU] REV..." >&2; exit 2; }

jobs="${COMPARE_JOBS:-6}"
cmake_release() { cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; }

here="$top/build/release"
cmake_release "$top" "$here"
cmake --build "$here" --target bundle_bench Nimbrel -j"$jobs" >/dev/null
bench="$here/bench/bundle_bench"

names=() modules=()
for rev in "$@"; do
  if [ "$rev" = "." ]; then
    names+=("tree")
    modules+=("$here/VST3/Nimbrel.vst3/Contents/x86_64-linux/Nimbrel.so")
    continue
  fi
  sha="$(git -C "$top" rev-parse --short=7 "$rev^{commit}")"
  src="$top/build/compare/$sha/src" bin="$top/build/compare/$sha/build"
  if [ ! -d "$src" ]; then
    mkdir -p "$src"
    git -C "$top" archive "$sha" | tar -x -C "$src"
  fi
  cmake_release "$src" "$bin"
  echo "building $rev ($sha)" >&2
  cmake --build "$bin" --target Nimbrel -j"$jobs" >/dev/null
  names+=("$rev=$sha")
  modules+=("$bin/VST3/Nimbrel.vst3/Contents/x86_64-linux/Nimbrel.so")
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Each round loads every module into one process and measures them batch by batch in turn.
for ((r = 0; r < rounds; ++r)); do
  # The host's records placed anew each round (see bundle_bench's BUNDLE_BENCH_PAD).
  BUNDLE_BENCH_PAD=$((1 + r * 328)) taskset -c "$cpu" "$bench" "${modules[@]}" >"$out/round"
  for i in "${!modules[@]}"; do
    awk -v i="$i" '$1 == i { print $2, $3 }' "$out/round" >>"$out/$i"
  done
done
if [ "$blocks" -gt 0 ]; then
  for i in "${!modules[@]}"; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg$i" --collect-atstart=no \
      --toggle-collect='*RunBlocks*' "$bench" "${modules[$i]}" blocks "$blocks" >/dev/null 2>&1
    ir="$(grep -m1 '^summary:\|^totals:' "$out/cg$i" | awk '{print $2}')"
    echo "ir_per_block $(awk -v ir="$ir" -v n="$blocks" 'BEGIN { printf "%.1f", ir / n }')" >>"$out/$i"
  done
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf "%-22s %14s %14s %14s %14s\n" build "process ns" "create ms" "heap KiB" "Ir/block"
declare -A first
for i in "${!modules[@]}"; do
  line="$(printf "%-22s" "${names[$i]}")"
  for key in process_ns create_ms heap_KiB ir_per_block; do
    m="$(awk -v k=$key '$1 == k { print $2 }' "$out/$i" | median)"
    [ -n "$m" ] || m=0
    if [ "$i" -eq 0 ]; then
      first[$key]=$m
      line+="$(printf " %14s" "$m")"
    else
      line+="$(printf " %7s (%.3fx)" "$m" "$(awk -v a="$m" -v b="${first[$key]}" 'BEGIN { print (b > 0 ? a / b : 0) }')")"
    fi
  done
  echo "$line"
done
echo "($rounds rounds on CPU $cpu, builds alternating batch by batch; heap: mallinfo2 in-use bytes for 50 playing instances over 50)"
