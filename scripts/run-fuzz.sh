#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR for SECONDS each, from its seed corpus in
# fuzz/corpus/<name>/ (copied to a scratch folder so the seeds stay as committed)
# and with its dictionary fuzz/<name>.dict when it has one. JOBS targets run
# at a time, one core each (every target still fuzzes for its whole time).
# Any crash, leak or sanitizer report makes this script fail.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-30}
jobs=${JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)

# Fuzzes one target; its log and its outcome (ok or FAILED) go into the build
# folder, where the summary below reads them.
fuzz_one() {
  local bin=$1 name work status=0
  name=$(basename "$bin")
  name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  local dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  "$bin" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/fuzz-$name-" "$work" >"$build/fuzz-$name.log" 2>&1 || status=$?
  rm -rf "$work"
  if [ "$status" -eq 0 ]; then echo ok >"$build/fuzz-$name.outcome"; else echo FAILED >"$build/fuzz-$name.outcome"; fi
}

shopt -s nullglob
targets=()
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] && targets+=("$bin")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $build/fuzz" >&2
  exit 1
fi
rm -f "$build"/fuzz-*.outcome
echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
for bin in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$bin" &
done
wait

status=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin"); name=${name#fuzz_}
  outcome=$(cat "$build/fuzz-$name.outcome" 2>/dev/null || echo FAILED)
  if [ "$outcome" = ok ]; then
    echo "fuzz $name: $(grep -E '^Done [0-9]+ runs' "$build/fuzz-$name.log" | tail -n 1)"
  else
    echo "fuzz $name FAILED"; tail -n 60 "$build/fuzz-$name.log"; status=1
  fi
done
exit $status
