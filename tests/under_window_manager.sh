#!/usr/bin/env bash
# Runs a command on the current X display with a window manager managing
# it: starts the manager, waits until it has taken the display (it names
# itself on the root window, or owns the WM_S0 selection), runs the command
# and stops the manager again. The command's status is the script's.
#   under_window_manager.sh openbox|matchbox COMMAND [ARG...]
set -uo pipefail
wm=$1
shift
case $wm in
  openbox) cmd=(openbox --sm-disable --config-file /dev/null) ;;
  matchbox) cmd=(matchbox-window-manager) ;;
  *) echo "under_window_manager: unknown window manager $wm" >&2; exit 2 ;;
esac
"${cmd[@]}" >/dev/null 2>&1 &
wm_pid=$!
trap 'kill $wm_pid 2>/dev/null; wait $wm_pid 2>/dev/null' EXIT
# The manager has taken the display once its check window is on the root.
taken=0
for _ in $(seq 1 1200); do
  if ! kill -0 $wm_pid 2>/dev/null; then
    echo "under_window_manager: $wm ended before it took the display" >&2
    exit 2
  fi
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    taken=1
    break
  fi
  sleep 0.05
done
if [ $taken -eq 0 ]; then
  echo "under_window_manager: $wm did not take the display" >&2
  exit 2
fi
KVPLAY_WINDOW_MANAGER=$wm "$@"
