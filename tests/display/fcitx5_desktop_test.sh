#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session, in the desktop session with TOVK_IM=fcitx5
# (no ibus-daemon): Fcitx5 runs as the desktop's input method, started here in the program's
# folders as a user's session shares them, and the program types through its engine addon.
#   fcitx5_desktop_test.sh pending APP PROGRAM DRIVER
#     a word typed and left showing (no space) is kept exactly once when the user Alt+Tabs
#     to another window, and when they click elsewhere in the same text.
#   fcitx5_desktop_test.sh give_back APP PROGRAM DRIVER
#     the user's own input method (a British layout) is selected again when typing goes off,
#     when the program ends (SIGTERM), and when typing goes off in the run after one that was
#     killed while typing held Fcitx5.
#   fcitx5_desktop_test.sh switch_away APP PROGRAM DRIVER
#     typing on, then the user switches input method by Fcitx5's trigger key: the program
#     shows typing off and leaves the user's choice alone.
#   fcitx5_desktop_test.sh no_framework APP PROGRAM DRIVER
#     neither Fcitx5 nor IBus runs: typing goes on through the key grab, and the user is told
#     so once (a notification), however often typing goes on.
set -uo pipefail
case=$1
app=$2
program=$3
driver=$4
source "$(dirname "$0")/program_env.sh"
source "$(dirname "$0")/fcitx5_session.sh"
app_pid=
other_pid=
stop_all() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $other_pid ]] && kill "$other_pid" 2>/dev/null
  [[ -n $fcitx5_pid ]] && kill "$fcitx5_pid" 2>/dev/null && wait "$fcitx5_pid" 2>/dev/null
  # TOVK_KEEP_LOGS=DIR keeps the program's and Fcitx5's logs there.
  [[ -n ${TOVK_KEEP_LOGS:-} ]] && cp "$work"/log "$work"/*.log "$TOVK_KEEP_LOGS"/ 2>/dev/null
  cleanup
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  echo "--- fcitx5 output"
  tail -20 "$work/fcitx5.log"
  [[ -f $work/app.log ]] && { echo "--- $app output"; tail -20 "$work/app.log"; }
  exit 1
}

user_im=keyboard-gb
if [[ $case != no_framework ]]; then
  start_fcitx5 "$([[ $case == give_back ]] && echo $user_im)" || fail "no Fcitx5"
fi
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently
source "$(dirname "$0")/typing_apps.sh"

# Waits up to 5 s for the focused window's input method to be $1.
wait_im() {
  for ((i = 0; i < 50; i++)); do
    [[ $(fcitx5_im) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2 (input method: $(fcitx5_im))"
}

wait_log() {
  local deadline=$((SECONDS + $2))
  until grep -q "$1" "$work/log"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The application's text as it stands.
text_of() {
  case $source in
    save)
      # Read once the editor has written the file: a loaded editor takes its time to save.
      local was now
      was=$(stat -c %.9Y "$file")
      "$driver" --save
      for ((i = 0; i < 100; i++)); do
        sleep 0.1
        now=$(stat -c %.9Y "$file")
        [[ $now != "$was" ]] && break
      done
      # An editor that writes in place: read until two reads agree.
      local a b
      a=$(cat "$file")
      while sleep 0.1; b=$(cat "$file"); [[ $a != "$b" ]]; do a=$b; done
      printf '%s' "$a" ;;
    file) cat "$file" ;;
    console) sed -n 's/.*TEXT:\(.*\)", source:.*/\1/p; s/.*TEXT:\(.*\)$/\1/p' "$file" | tail -1 ;;
  esac
}

# The target application, with the focus and typing on.
start_target() {
  start_app "$1"
  for ((i = 0; i < 100; i++)); do
    xwininfo -name "$title" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1
  "$driver" --click "$title" || fail "no window titled $title"
  sleep 0.5
}

case $case in
  pending)
    # Another window to Alt+Tab to, small, in a corner: clear of the application's middle.
    xterm -T "Elsewhere" -geometry 20x4+0+0 -e sleep 600 >/dev/null 2>&1 &
    other_pid=$!
    start_target pending
    "$driver" --switch
    wait_im tovra "typing did not go on"
    sleep 0.5
    "$driver" --type "ami bhalobashi"
    sleep 1.5
    "$driver" --alt-tab
    sleep 1
    "$driver" --click "$title"
    sleep 2
    "$driver" --type " tumi "
    sleep 1.5
    # A click in the same text while a word shows (a terminal takes a click for a selection
    # and keeps the word going: the space ends it there).
    "$driver" --type "kemon"
    sleep 1.5
    "$driver" --click "$title"
    sleep 1
    "$driver" --type " "
    sleep 1
    got=$(text_of)
    echo "after Alt+Tab and a click in $app: '$got'"
    want_a="আমি ভালবাসি"
    [[ $(grep -o "ভালবাসি" <<<"$got" | wc -l) == 1 && $got == "$want_a"* ]] ||
      fail "the word pending at Alt+Tab is not there exactly once: '$got'"
    [[ $(grep -o "কেমন" <<<"$got" | wc -l) == 1 && $got == *"কেমন " ]] ||
      fail "the word pending at a click is not there exactly once: '$got'"
    [[ $(grep -o "তুমি" <<<"$got" | wc -l) == 1 ]] || fail "a word came out more than once: '$got'"
    ;;
  give_back)
    start_target give
    # The user's own input method is active in the window.
    gdbus call --session -d org.fcitx.Fcitx5 -o /controller \
      -m org.fcitx.Fcitx.Controller1.SetCurrentIM "$user_im" >/dev/null
    wait_im "$user_im" "could not select $user_im"
    "$driver" --switch
    wait_im tovra "typing did not go on"
    "$driver" --switch
    wait_im "$user_im" "typing off left the program's engine selected"
    "$driver" --switch
    wait_im tovra "typing did not go on again"
    kill -TERM "$pid"
    wait "$pid"
    wait_im "$user_im" "the program ended without giving the user's input method back"
    # Typing comes back on with the next start (the bar keeps its switch); killed then, the
    # program leaves Fcitx5 holding its engine, and the start after keeps the user's input
    # method that the killed run took: typing off gives it back.
    start_program --shown "TOVK Bar" --silently
    "$driver" --click "$title"
    wait_im tovra "typing did not come back on with the next start"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    start_program --shown "TOVK Bar" --silently
    "$driver" --click "$title"
    wait_im tovra "typing did not come back on after the kill"
    "$driver" --switch
    wait_im "$user_im" "typing off after a kill did not give the user's input method back"
    ;;
  switch_away)
    start_target away
    "$driver" --switch
    wait_im tovra "typing did not go on"
    # Fcitx5's trigger key: back to the first input method of the group (the US layout).
    "$driver" --type ""
    "$driver" --trigger
    wait_log "typing is off" 3 || fail "the program did not show typing off"
    sleep 0.5
    [[ $(fcitx5_im) == keyboard-us ]] || fail "the program took the input method back ($(fcitx5_im))"
    ;;
  no_framework)
    start_target none
    for ((round = 0; round < 3; round++)); do
      "$driver" --switch
      wait_log "typing goes through the key grab" 10 || fail "typing did not go on"
      sleep 0.5
      "$driver" --switch
      sleep 0.5
    done
    (($(grep -c "no input method framework takes the typing engine" "$work/log") == 1)) ||
      fail "the program did not say once that no input method framework runs"
    for ((i = 0; i < 30; i++)); do
      grep -q "Bangla typing without an input method" "$TOVK_NOTIFICATIONS" && break
      sleep 0.1
    done
    (($(grep -c "Bangla typing without an input method" "$TOVK_NOTIFICATIONS") == 1)) ||
      fail "no single notification says that no input method framework runs: $(grep -c "Bangla typing without an input method" "$TOVK_NOTIFICATIONS") in $(grep -c "member=Notify" "$TOVK_NOTIFICATIONS") notifications"
    ;;
  *) fail "unknown case $case" ;;
esac
kill -0 "$pid" 2>/dev/null || [[ $case == give_back ]] || fail "the program ended"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "Fcitx5 desktop, $case in $app: as expected"
