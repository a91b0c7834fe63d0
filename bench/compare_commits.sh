#!/usr/bin/env bash
# compare_commits.sh COMMIT TARGET [benchmark options...]: builds the benchmark TARGET (Release)
# from COMMIT beside the working tree, with this tree's bench/ sources in both so that the
# same measurement runs on both; then runs the two programs in alternating rounds and prints,
# for every benchmark, the median of each figure (time and counters) for both and their
# ratio (this tree / COMMIT). ROUNDS (default 5) sets the number of rounds; BUILD_ROOT
# (default build/compare) where both trees are built.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 COMMIT TARGET [benchmark options...]" >&2
  exit 2
fi
top="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$top" rev-parse --verify "$1^{commit}")"
target="$2"
shift 2
rounds="${ROUNDS:-5}"
root="${BUILD_ROOT:-$top/build/compare}"
mkdir -p "$root"
root="$(cd "$root" && pwd)" # the rounds run from the programs' folders
base_src="$root/src-${commit:0:7}"
jobs="${JOBS:-$(nproc)}"

# The font package lies outside the tree; both builds take it from the same place.
fonts=()
if [ -n "${NIMBREL_FONT_PACKAGE_DIR:-}" ]; then
  fonts=(-DNIMBREL_FONT_PACKAGE_DIR="$NIMBREL_FONT_PACKAGE_DIR")
elif [ ! -d "$top/.deps/npm/node_modules/@expo-google-fonts/oxanium" ]; then
  echo "compare: no fonts in $top/.deps (run scripts/setup.sh or set NIMBREL_FONT_PACKAGE_DIR)" >&2
fi

# The commit's sources, exported (the repository's worktrees stay as they are), with this
# tree's benchmarks.
rm -rf "$base_src"
mkdir -p "$base_src"
git -C "$top" archive "$commit" | tar -x -C "$base_src"
[ -d "$top/.deps" ] && ln -sfn "$top/.deps" "$base_src/.deps"
rm -rf "$base_src/bench"
cp -r "$top/bench" "$base_src/bench"

build() { # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_TESTS=OFF "${fonts[@]}" >/dev/null
  cmake --build "$2" --target "$target" --parallel "$jobs" >/dev/null
}
echo "== building $target at ${commit:0:7} and in this tree" >&2
# One build folder per commit: CMake keeps a folder to the sources it was made from.
base_build="$root/base-${commit:0:7}"
build "$base_src" "$base_build"
build "$top" "$root/tree"
base_bin="$(find "$base_build" -type f -name "$target" -perm -u+x | head -n 1)"
tree_bin="$(find "$root/tree" -type f -name "$target" -perm -u+x | head -n 1)"
if [ -z "$base_bin" ] || [ -z "$tree_bin" ]; then
  echo "compare: $target was not built" >&2
  exit 1
fi

out="$root/results"
rm -rf "$out"
mkdir -p "$out"
for round in $(seq "$rounds"); do
  echo "== round $round of $rounds" >&2
  for side in base tree; do
    bin="$base_bin"
    [ "$side" = tree ] && bin="$tree_bin"
    (cd "$(dirname "$bin")" && "$bin" --benchmark_format=json "$@" >"$out/$side-$round.json" 2>/dev/null) ||
      echo "compare: $side round $round failed" >&2
  done
done

python3 - "$out" "${commit:0:7}" <<'EOF'
import glob, json, os, statistics, sys
out, commit = sys.argv[1], sys.argv[2]
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
        "time_unit", "family_index", "per_family_instance_index", "label", "aggregate_name",
        "error_occurred", "error_message", "skipped", "aggregate_unit"}
figures = {"base": {}, "tree": {}}
for side in figures:
    for path in sorted(glob.glob(os.path.join(out, side + "-*.json"))):
        try:
            runs = json.load(open(path))["benchmarks"]
        except Exception:
            continue
        for b in runs:
            if b.get("error_occurred"):
                continue
            for key, value in b.items():
                if key in skip or not isinstance(value, (int, float)):
                    continue
                name = key + (" (" + b.get("time_unit", "") + ")" if key.endswith("_time") else "")
                figures[side].setdefault(b["name"], {}).setdefault(name, []).append(value)
print(f"{'benchmark / figure':<78} {commit:>12} {'this tree':>12} {'ratio':>7}")
for bench in figures["tree"]:
    print(bench)
    for key, values in figures["tree"][bench].items():
        base = figures["base"].get(bench, {}).get(key)
        t = statistics.median(values)
        if base:
            b = statistics.median(base)
            ratio = f"{t / b:7.3f}" if b else "      -"
            print(f"  {key:<76} {b:12.4g} {t:12.4g} {ratio}")
        else:
            print(f"  {key:<76} {'-':>12} {t:12.4g}       -")
EOF
