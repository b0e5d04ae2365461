#!/usr/bin/env bash
# The style checks of `make lint` and CI: every C++ file in the one
# clang-format style, and the clang-tidy checks named in .clang-tidy over
# the sources of src/ and tools/ (compile commands from the build folder
# given as the first argument).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: lint.sh BUILD_FOLDER}
cd "$root"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "lint: clang-format clean"
run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet "$root/src/" "$root/tools/" >"$build/tidy.log" 2>&1 ||
  { sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E 'warning:|error:' -A3 | head -100; exit 1; }
echo "lint: clang-tidy clean"
