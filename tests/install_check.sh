#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what a user of the
# install finds there: every tool, libkvplay with kvplay.h and kvplay.pc, the
# docs and the man pages; the installed kvplay and kvembed run, and a host
# program compiles and links against the installed library through
# pkg-config.
#   tests/install_check.sh BUILD_FOLDER SCRATCH_FOLDER
set -euo pipefail
build=${1:?usage: install_check.sh BUILD_FOLDER SCRATCH_FOLDER}
scratch=${2:?usage: install_check.sh BUILD_FOLDER SCRATCH_FOLDER}
prefix="$scratch/prefix"
rm -rf -- "$scratch"
mkdir -p -- "$scratch"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

failed=0
fail() {
  echo "install check: $*" >&2
  failed=1
}
need() {
  for f in "$@"; do
    [ -e "$prefix/$f" ] || fail "missing $f"
  done
}

need bin/kvplay bin/kvembed bin/kvpack bin/kvdemo bin/kvqdump bin/kvtexfont bin/kvgraphic \
  bin/kvframes include/kvplay.h share/man/man1/kvplay.1 share/man/man1/kvplay-tools.1 \
  share/doc/kvplay/README.md share/doc/kvplay/headless.md share/doc/kvplay/embedding.md \
  share/doc/kvplay/ARCHITECTURE.md
libdir=$(dirname "$(find "$prefix" -name 'libkvplay.so' | head -n 1)")
[ -n "$libdir" ] && [ -e "$libdir/libkvplay.so" ] || fail "missing libkvplay.so"
[ -e "$libdir/pkgconfig/kvplay.pc" ] || fail "missing kvplay.pc beside libkvplay.so"

# The installed programs run from the prefix (kvembed finds libkvplay there).
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/kvplay" --version) || fail "kvplay --version failed"
[[ "$version" == "kvplay "* ]] || fail "kvplay --version printed '$version'"
env -u LD_LIBRARY_PATH "$prefix/bin/kvembed" --version >/dev/null || fail "kvembed does not run"

# Every option of kvplay --help is in its man page.
options=$(env -u LD_LIBRARY_PATH "$prefix/bin/kvplay" --help | grep -o -- '--[a-z][a-z-]*' | sort -u) ||
  fail "kvplay --help failed"
[ -n "$options" ] || fail "kvplay --help names no option"
for option in $options; do
  grep -qF -- "${option//-/\\-}" "$prefix/share/man/man1/kvplay.1" ||
    fail "kvplay.1 does not name $option"
done

# A host program builds against the installed library through pkg-config.
cat >"$scratch/host.c" <<'HOST'
#include <kvplay.h>
int main(void) { return kvplay_property_count() > 0 ? 0 : 1; }
HOST
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs kvplay) ||
  fail "pkg-config does not find kvplay"
# A library built with the sanitizers needs them at the host's link too.
extra=()
if nm -D "$libdir/libkvplay.so" | grep -q __asan_init; then extra=(-fsanitize=address,undefined); fi
# shellcheck disable=SC2086
cc "${extra[@]}" "$scratch/host.c" $flags -o "$scratch/host" || fail "a host does not link"

[ "$failed" = 0 ] && echo "install check: every file is in place under $prefix"
exit "$failed"
