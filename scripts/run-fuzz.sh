#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR for SECONDS each, from its seed corpus in
# fuzz/corpus/<name>/ (copied to a scratch folder so the seeds stay as committed)
# and with its dictionary fuzz/<name>.dict when it has one.
# Any crash, leak or sanitizer report makes this script fail.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
shopt -s nullglob
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "== fuzz $name for ${seconds}s"
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  if ! "$bin" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$build/fuzz-$name-" "$work" > "$build/fuzz-$name.log" 2>&1; then
    echo "fuzz $name FAILED"; tail -n 60 "$build/fuzz-$name.log"; status=1
  else
    tail -n 2 "$build/fuzz-$name.log"
  fi
  rm -rf "$work"
done
exit $status
