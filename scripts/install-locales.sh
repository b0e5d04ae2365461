#!/usr/bin/env bash
# Makes the locale with a decimal comma (de_DE.UTF-8) under which the tests
# check that a run takes the user's number format from the environment.
# Safe to run again. Without root or localedef it prints what to run, and
# those test cases skip with a message.
set -euo pipefail

name=de_DE.UTF-8

if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "install-locales: $name present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ] || ! command -v localedef >/dev/null 2>&1; then
  echo "install-locales: $name missing; run as root:"
  echo "  localedef -i de_DE -f UTF-8 $name"
  exit 0
fi

localedef -i de_DE -f UTF-8 "$name"
echo "install-locales: $name made"
