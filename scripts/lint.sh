#!/usr/bin/env bash
# The style checks of `make lint` and CI: every C++ file in the one
# clang-format style, and the clang-tidy checks named in .clang-tidy over
# the sources of src/ and tools/ (compile commands from the build folder
# given as the first argument).
#
# In a unity build (the default) the compile commands name each target's
# batch files, which include its sources: clang-tidy then reads the headers
# a batch shares once, not once a file. Its findings are taken from the
# sources of src/ and tools/ themselves, as a run over each file would give
# them (nothing from headers, nothing from the batch files).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: lint.sh BUILD_FOLDER}
cd "$root"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "lint: clang-format clean"

ours="^$root/(src|tools)/"
units=()
sources=()
while IFS= read -r file; do
  case "$file" in
    */Unity/unity_*)
      included=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$file" | grep -E "$ours" || true)
      if [ -n "$included" ]; then
        units+=("$file")
        while IFS= read -r source; do sources+=("$source"); done <<<"$included"
      fi
      ;;
    *)
      if [[ "$file" =~ $ours ]]; then
        units+=("$file")
        sources+=("$file")
      fi
      ;;
  esac
done < <(sed -n 's/^ *"file": *"\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
if [ ${#units[@]} -eq 0 ]; then
  echo "lint: no sources of src/ or tools/ in $build/compile_commands.json" >&2
  exit 1
fi
# Findings in these sources only: the line filter names each of them.
filter=$(printf '{"name":"%s"},' "${sources[@]}")
filter="[${filter%,}]"
unit_patterns=()
for unit in "${units[@]}"; do unit_patterns+=("^$(printf '%s' "$unit" | sed 's/[.[\*^$+?(){}|]/\\&/g')\$"); done
run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet -config "$(cat .clang-tidy)" \
  -header-filter="$ours.*\.(cpp|c)\$" -line-filter="$filter" "${unit_patterns[@]}" \
  >"$build/tidy.log" 2>&1 ||
  { sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E 'warning:|error:' -A3 | head -100; exit 1; }
echo "lint: clang-tidy clean (${#sources[@]} files in ${#units[@]} units)"
