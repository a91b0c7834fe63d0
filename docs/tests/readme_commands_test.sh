#!/usr/bin/env bash
# readme_commands_test.sh SOURCE_DIR BUILD_DIR WORK_DIR: runs, as written, each ```sh block
# of the README that uses a built tree (build/release, which run.sh makes, or
# build/test-release, which test.sh makes). WORK_DIR stands in for the checkout: the
# sources are linked there, docs/ is copied (a command may write into it) and both build
# folders are BUILD_DIR. Blocks that open a window are skipped when no X display is set,
# and the test then answers 77 (skipped) when the others pass.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
build_dir="$(cd "$2" && pwd)"
work="$3"

rm -rf "$work"
mkdir -p "$work/build"
for entry in "$source_dir"/* "$source_dir"/.deps; do
  name="$(basename "$entry")"
  case "$name" in
    build) ;;
    docs) cp -r "$entry" "$work/docs" ;;
    *) ln -s "$entry" "$work/$name" ;;
  esac
done
ln -s "$build_dir" "$work/build/release"
ln -s "$build_dir" "$work/build/test-release"

# The blocks, each as one record ending in a NUL. A block left open (its closing fence not
# alone on its line) would swallow text and hide the next block's commands.
blocks="$work/blocks"
awk 'function unclosed() {
       printf "FAILED: the ```sh block of README.md line %d is not closed\n", start >"/dev/stderr"
       inside = 0
       exit 1
     }
     /^```sh$/ { if (inside) unclosed(); inside = 1; start = NR; text = ""; next }
     /^```$/ && inside { inside = 0; printf "%s%c", text, 0; next }
     inside { text = text $0 "\n" }
     END { if (inside) unclosed() }' "$source_dir/README.md" >"$blocks"

ran=0
failed=0
skipped=0
while IFS= read -r -d '' block; do
  grep -q 'build/\(test-\)\?release\b' <<<"$block" || continue
  first="$(head -n 1 <<<"$block")"
  if grep -q -- '--editor' <<<"$block" && [ -z "${DISPLAY:-}" ]; then
    echo "skipped (no X display): $first"
    skipped=$((skipped + 1))
    continue
  fi
  echo "== $first"
  if (cd "$work" && timeout 300 bash -euo pipefail -c "$block"); then
    ran=$((ran + 1))
  else
    echo "FAILED: $first"
    failed=$((failed + 1))
  fi
done <"$blocks"
echo "$ran passed, $failed failed, $skipped skipped"
if [ $((ran + failed)) -eq 0 ]; then
  echo "FAILED: the README has no command that uses a built tree"
  exit 1
fi
[ "$failed" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || exit 77
