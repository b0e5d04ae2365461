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
# The section list is read whole before it is searched: with pipefail, a
# grep -q that stops at its first match can end readelf by a broken pipe,
# and the pipe then fails although the section is there.
has_debug_info() {
  local sections
  sections=$(readelf -S --wide "$1" 2>/dev/null) || return 1
  [[ "$sections" == *.debug_* ]]
}
built_player=$(find "$build" -path '*/src/host/app/kvplay' -type f | head -n 1)
built_debug=no
if [ -n "$built_player" ] && has_debug_info "$built_player"; then built_debug=yes; fi
# Stripped, as `make install` installs: the debug info stays in the build.
cmake --install "$build" --prefix "$prefix" --strip >"$scratch/install.log"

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

programs=(kvplay kvembed kvpack kvdemo kvqdump kvtexfont kvgraphic kvframes)
for program in "${programs[@]}"; do
  need "bin/$program" "share/man/man1/$program.1"
done
need include/kvplay.h share/man/man1/kvplay-tools.1 \
  share/doc/kvplay/README.md share/doc/kvplay/headless.md share/doc/kvplay/embedding.md \
  share/doc/kvplay/ARCHITECTURE.md
libdir=$(dirname "$(find "$prefix" -name 'libkvplay.so' | head -n 1)")
[ -n "$libdir" ] && [ -e "$libdir/libkvplay.so" ] || fail "missing libkvplay.so"
[ -e "$libdir/pkgconfig/kvplay.pc" ] || fail "missing kvplay.pc beside libkvplay.so"

# The installed programs and the library carry no debug info; the build's
# own copies keep theirs.
for program in "${programs[@]}"; do
  [ -e "$prefix/bin/$program" ] || continue
  ! has_debug_info "$prefix/bin/$program" || fail "bin/$program is not stripped"
done
if [ -e "$libdir/libkvplay.so" ] && has_debug_info "$libdir/libkvplay.so"; then
  fail "libkvplay.so is not stripped"
fi
if [ "$built_debug" = yes ] && ! has_debug_info "$built_player"; then
  fail "the build's kvplay lost its debug info"
fi

# The installed programs run from the prefix (kvembed finds libkvplay there).
version=$(env -u LD_LIBRARY_PATH "$prefix/bin/kvplay" --version) || fail "kvplay --version failed"
[[ "$version" == "kvplay "* ]] || fail "kvplay --version printed '$version'"
env -u LD_LIBRARY_PATH "$prefix/bin/kvembed" --version >/dev/null || fail "kvembed does not run"

# Every option of each program's --help is in its man page, and so is its
# exit-status section; the overview page names every tool's page.
for program in "${programs[@]}"; do
  page="$prefix/share/man/man1/$program.1"
  [ -e "$page" ] || continue
  options=$(env -u LD_LIBRARY_PATH "$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' |
    sort -u) || fail "$program --help failed"
  [ -n "$options" ] || fail "$program --help names no option"
  for option in $options; do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$program.1 does not name $option"
  done
  grep -q '^\.SH EXIT STATUS' "$page" || fail "$program.1 has no EXIT STATUS section"
  if [ "$program" != kvplay ]; then
    grep -qF "$program (1)" "$prefix/share/man/man1/kvplay-tools.1" ||
      fail "kvplay-tools.1 does not point at $program(1)"
  fi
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
