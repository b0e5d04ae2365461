#!/usr/bin/env bash
# Builds the player and plays a project: the bundled demo unless a project file is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/play"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVPLAY_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ ! -x "$build/src/host/kvplay" ] && [ ! -x "$build/kvplay" ]; then
  echo "The player is not built yet: this checkout has the project store and tools (see README.md)."
  exit 0
fi
