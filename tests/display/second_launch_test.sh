#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: starts the real program hidden
# ("--silently") and clicks its tray icon as a panel does (the item's Activate over the
# session bus), which brings the main window up; then starts it hidden again, starts it a
# second time, and checks that the second launch ends with code 0 while the first one's
# main window comes up on the screen.
set -uo pipefail
program=$1
source "$(dirname "$0")/program_env.sh"

fail() {
  echo "FAIL: $*"
  echo "--- first launch"
  cat "$work/log"
  echo "--- second launch"
  cat "$work/log2" 2>/dev/null
  exit 1
}

start_hidden() {
  start_program --silently
  [[ $(map_state Tovra) != IsViewable ]] ||
    fail "main is not hidden after a silent launch: $(map_state Tovra)"
}

wait_shown() { # what
  local deadline=$((SECONDS + 10))
  until [[ $(map_state Tovra) == IsViewable ]]; do
    ((SECONDS < deadline)) || fail "main did not come forward $1: $(map_state Tovra)"
    sleep 0.2
  done
}

start_hidden
gdbus call --session --dest "org.kde.StatusNotifierItem-$pid-1" --object-path /StatusNotifierItem \
  --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null || fail "the tray icon is not on the bus"
wait_shown "on a click of the tray icon"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"

start_hidden
timeout 30 "$program" --silently >"$work/log2" 2>&1
code=$?
((code == 0)) || fail "the second launch ended with code $code"

wait_shown "on a second launch"
kill -0 "$pid" 2>/dev/null || fail "the first launch ended"
grep -q "Tovra is running" "$work/log2" && fail "the second launch started a program of its own"
grep -q "AddressSanitizer\|runtime error" "$work/log" "$work/log2" && fail "sanitizer report"
echo "tray click: main shown; second launch: handed over, exit 0, main shown"
