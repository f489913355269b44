#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: the driver holds the user's text on the
# clipboard and plays the desktop's clipboard manager, presses the writing shortcut over a
# sentence selected in a GTK entry of its own, and sends the program SIGTERM the moment the
# capture has taken the clipboard over. Checks that the program ends soon and leaves the
# user's text on the clipboard (through the manager), not the marker or the selection.
#   capture_quit_test.sh PROGRAM DRIVER
set -uo pipefail
program=$1
driver=$2
source "$(dirname "$0")/program_env.sh"

mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"groq_api_key":"gsk_display_test"}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
out=$("$driver" --quit-mid-capture "$program" "$work/log")
echo "$out"

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

want() {
  grep -qxF -- "$1" <<<"$out" || fail "$2 (wanted '$1')"
}
want 'manager_running=1' "the driver could not play the clipboard manager"
want 'capture_took_clipboard=1' "the writing shortcut did not start a capture"
want 'program_exit=0' "SIGTERM did not end the program in order"
want 'clipboard_after_quit=kept by the user' "the program did not give the user's clipboard back before it ended"
want 'entry=teh draft sentense' "the entry changed"
grep -q "Tovra has stopped" "$work/log" || fail "the orderly stop did not finish"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "quit during a capture: the user's clipboard given back before the end"
