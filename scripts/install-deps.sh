#!/usr/bin/env bash
# Installs every system package that the build, the tests, the fuzz targets
# and the player need, then the tests' locale (scripts/install-locales.sh).
# Safe to run again: packages already present are skipped. Run as root it
# installs them; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  pxlib-dev
  fonts-liberation fonts-urw-base35 fonts-lmodern
  xvfb xauth x11-utils xdotool openbox matchbox-window-manager
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages; run as root:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests' locale with a decimal comma.
bash "$(dirname "$0")/install-locales.sh"
