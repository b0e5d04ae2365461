#!/usr/bin/env bash
# Builds the player and plays a project: the bundled demo unless a project
# file or an unpacked project's folder is given. With a display (DISPLAY or
# WAYLAND_DISPLAY) the project opens in a real window; without one it runs
# headless on the virtual clock, printing the trace and writing snapshots
# (the demo is walked through by examples/walk.script; another project runs
# without a script).
#   scripts/play.sh [PROJECT.kvq | FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/play"
project=${1:-}
if [ -n "$project" ]; then
  if [ ! -f "$project" ] && [ ! -d "$project" ]; then
    echo "No such project file or folder: $project" >&2
    exit 1
  fi
  project=$(realpath -- "$project")
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
player="$build/src/host/app/kvplay"

script=""
if [ -z "$project" ]; then
  project="$build/demo/demo.kvq"
  script="$root/examples/walk.script"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$player" "$project"
fi

name=$(basename -- "$project" .kvq)
snapshots="$build/snapshots/$name"
rm -rf -- "$snapshots"
mkdir -p -- "$snapshots"
args=(--headless --trace --snapshots "$snapshots")
if [ -n "$script" ]; then
  args+=(--script "$script")
fi
echo "No display: playing $project headless${script:+ with $script}."
status=0
"$player" "${args[@]}" "$project" || status=$?
count=$(find "$snapshots" -name '*.png' | wc -l)
echo "Snapshots ($count) are in $snapshots"
exit "$status"
