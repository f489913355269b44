#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: the driver starts the real program
# against its fake AI service, presses the writing shortcut over a selected sentence in a
# GTK entry of its own, then asks about a screen region through the vision shortcut's
# overlay, then over a line selected in xterm. Checks that the result window opened beside
# the pointer on the sentence with the user's clipboard kept, that the region's answer came
# back from the service with the captured image, and that the terminal's line was taken
# without interrupting the program running there. Screenshots are kept in $TOVK_SCREENSHOT_DIR when that is set.
set -uo pipefail
program=$1
driver=$2
source "$(dirname "$0")/program_env.sh"

mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"groq_api_key":"gsk_display_test"}' \
  >"$XDG_DATA_HOME/com.tovk.app/settings.json"
shots=${TOVK_SCREENSHOT_DIR:-$work}
out=$("$driver" "$program" "$work/log" "$shots")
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
want 'result_opened=1' "the writing shortcut did not open the result window"
# 6 pixels right of and below the pointer at (300, 200), 520 x 520 logical pixels.
want 'result=306,206 520x520 viewable=1' "the result window is not beside the pointer"
want 'clipboard=kept by the user' "the capture did not give the user's clipboard back"
want 'entry=teh draft sentense' "the entry changed"
want 'translated="teh draft sentense"' "the result window did not show the captured sentence"
want 'overlay=0,0 1280x800 viewable=1' "the vision shortcut did not cover the screen with the overlay"
# Inside the dragged rectangle the overlay shows the screen as it was (what it sends).
inside=$(sed -n 's/^overlay_inside_same=//p' <<<"$out")
((inside >= 95)) || fail "the overlay does not show the screen inside the rectangle ($inside % the same)"
want 'region_asked=1' "the region question did not reach the service"
want 'vision_image=1' "the region question carried no PNG image"
# The pixels sent are those the user saw under the rectangle, not the overlay over them.
same=$(sed -n 's/^region_pixels_same=//p' <<<"$out")
((same >= 98)) || fail "the region question sent other pixels than those under the rectangle ($same % the same)"
# The 500 x 400 window centred on the dragged rectangle (200,150)-(600,420).
want 'region_result=150,85 500x400 viewable=1' "the region's answer is not shown over the region"
# A second use of the overlay shows the screen as it is now, not as the first use kept it,
# and asks again: nothing of the first use's question is left.
again=$(sed -n 's/^overlay_again_inside_same=//p' <<<"$out")
((again >= 95)) || fail "the overlay's second use does not show the screen as it is now ($again % the same)"
want 'region_asked_again=1' "the overlay's second use could not ask about its region"
want 'terminal_up=1' "xterm did not start"
want 'terminal_captured=1' "the writing shortcut did not take the terminal's selection"
want 'terminal_interrupts=0' "the writing shortcut interrupted the program in the terminal"
want 'terminal_alive=1' "the terminal ended"
want 'clipboard_after_terminal=kept by the user' "the capture from the terminal changed the clipboard"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "writing shortcut: selection captured and shown beside the pointer; region question answered; terminal selection taken without an interrupt"
