#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session, in the desktop session (ibus-daemon
# running): a word still being typed through IBus, shown and not ended, when the user moves
# away from it, stays in the application's text exactly once, as it was shown, and typing
# goes on after it.
#   ibus_word_end_test.sh APP PROGRAM DRIVER [CASE...]
#     APP: mousepad, gnome-text-editor, featherpad, xterm, chromium. CASEs (all unless
#     given): alt_tab (to another window and back), click (in the same text), restart
#     (`ibus restart`), kill (the daemon killed and a new one started), off (typing
#     switched off by its shortcut), escape (the word's Roman letters take its place),
#     enter_enter (two Returns and the next word typed while the application is stopped,
#     as one that lags behind the keys: each Return resets the engine as it takes effect),
#     save_click (Control+S, the next word, and a click within 2 s: the click is the user's
#     reset, not the shortcut's).
#   TOVK_KEEP_LOG=FILE keeps the program's log there, and what the first daemon's bus
#   carried in FILE.monitor (run the program with TOVK_LOG=info,tovk_lib::host::ibus=debug
#   for the engine's side).
set -uo pipefail
app=$1
program=$2
driver=$3
cases=("${@:4}")
((${#cases[@]})) || cases=(alt_tab click restart kill off escape enter_enter save_click)
source "$(dirname "$0")/program_env.sh"
app_pid=
other_pid=
monitor_pid=
new_daemon=
stop_all() {
  for m in $monitor_pid; do kill "$m" 2>/dev/null; done
  if [[ -n ${TOVK_KEEP_LOG:-} ]]; then
    cp "$work/log" "$TOVK_KEEP_LOG"
    for m in "$work"/monitor*; do [[ -f $m ]] && cp "$m" "$TOVK_KEEP_LOG.${m##*/}"; done
  fi
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $other_pid ]] && kill "$other_pid" 2>/dev/null
  # A restarted daemon is no longer the one the session will stop.
  [[ -n $new_daemon ]] && kill "$new_daemon" 2>/dev/null
  cleanup
}
trap stop_all EXIT

failed=()
fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  [[ -f $work/app.log ]] && { echo "--- $app output"; tail -20 "$work/app.log"; }
  exit 1
}

[[ -n ${IBUS_ADDRESS:-} && -n ${IBUS_ADDRESS_FILE:-} ]] || fail "the desktop session runs no ibus-daemon"
# The applications find a restarted daemon by its address file, as on a desktop that
# exports no fixed address.
unset IBUS_ADDRESS
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently
source "$(dirname "$0")/typing_apps.sh"

if [[ -n ${TOVK_KEEP_LOG:-} ]]; then
  dbus-monitor --address "$(ibus address)" >"$work/monitor" 2>&1 &
  monitor_pid=$!
fi
# Another window to move to with Alt+Tab.
xterm -T "Other window" -e sleep 3600 >/dev/null 2>&1 &
other_pid=$!

engine() { ibus engine 2>/dev/null; }
daemon_pid() { sed -n 's/^IBUS_DAEMON_PID=//p' "$IBUS_ADDRESS_FILE"; }

# With TOVK_KEEP_LOG: the bus of the next daemon after the one at address $1 is watched
# from its start.
monitor_next() {
  [[ -n ${TOVK_KEEP_LOG:-} ]] || return 0
  (
    for ((i = 0; i < 1000; i++)); do
      addr=$(ibus address 2>/dev/null) && [[ $addr != "$1" && $addr == unix:* ]] &&
        exec dbus-monitor --address "$addr" >"$work/monitor-$case" 2>&1
      sleep 0.01
    done
  ) &
  monitor_pid+=" $!"
}

# Waits until a daemon other than the one at address $1 answers, and the program's engine
# is its input source again.
wait_new_daemon() {
  local addr=
  for ((i = 0; i < 100; i++)); do
    addr=$(ibus address 2>/dev/null) && [[ $addr != "$1" && $addr == unix:* ]] &&
      ibus list-engine >/dev/null 2>&1 && break
    addr=
    sleep 0.1
  done
  [[ -n $addr ]] || fail "ibus-daemon did not come back"
  new_daemon=$(daemon_pid)
  for ((i = 0; i < 50; i++)); do
    [[ $(engine) == tovra ]] && return 0
    sleep 0.1
  done
  fail "typing did not come back on the new daemon (engine: $(engine))"
}

# The application holds pieces $@ (see the driver's --expect) once the case has run.
expect() {
  local out
  out=$("$driver" --expect "$title" "$source" "$file" "$@")
  echo "  $out"
  [[ $out == "text ok=1"* ]]
}

for case in "${cases[@]}"; do
  start_app "$case"
  "$driver" --pending "$title" 60 "ami bhalobashi" || fail "$case: typing did not start"
  after=(b:ami "r: " b:bhalobashi)
  case $case in
    alt_tab) "$driver" --key alt_tab ;;
    click) "$driver" --click "$title" ;;
    restart)
      old=$(ibus address)
      monitor_next "$old"
      ibus restart >/dev/null 2>&1 || fail "ibus restart failed"
      wait_new_daemon "$old"
      ;;
    kill)
      old=$(ibus address)
      monitor_next "$old"
      kill -KILL "$(daemon_pid)"
      sleep 0.5
      ibus-daemon --daemonize --xim --replace --panel=disable --emoji-extension=disable \
        >"$work/ibus.log" 2>&1 || fail "ibus-daemon did not start again"
      wait_new_daemon "$old"
      ;;
    off) "$driver" --switch ;;
    escape)
      "$driver" --key escape
      after=(b:ami "r: bhalobashi")
      ;;
    enter_enter)
      kill -STOP "$app_pid"
      "$driver" --type 60 $'\n\ntumi'
      kill -CONT "$app_pid"
      sleep 1.5
      after+=($'r:\n\n' b:tumi)
      ;;
    save_click)
      "$driver" --key save
      TOVK_DRIVER_NO_WAIT=1 "$driver" --type 60 " tumi"
      "$driver" --click "$title"
      after+=("r: " b:tumi)
      ;;
  esac
  echo "$app, a word pending at $case:"
  # Typing goes on after it, and the word is not given again.
  if [[ $case != off ]]; then
    # Back to the application as the user left it.
    [[ $case == alt_tab ]] && "$driver" --key alt_tab
    # After the case's own click the caret is in the text already: a second click at once
    # would make a double click, which selects the word just kept, and the next key would
    # replace it.
    [[ $case == click || $case == save_click ]] || "$driver" --click "$title"
    "$driver" --type 60 " tumi "
    after+=("r: " b:tumi "r: ")
  fi
  ok=1
  expect "${after[@]}" || ok=0
  ((ok)) || failed+=("$case")
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
done
kill -0 "$pid" 2>/dev/null || fail "the program ended"
((${#failed[@]} == 0)) || fail "the word was not kept exactly once in $app at: ${failed[*]}"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "a word pending in $app is kept exactly once whatever ends it"
