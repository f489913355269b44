#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session, in the desktop session (ibus-daemon
# running): the desktop's IBus changes under the running program, as a user's desktop does,
# and Bangla typing into mousepad (GTK 3) must follow without restarting the program.
#   ibus_desktop_test.sh restart|crash PROGRAM DRIVER
#     typing on, then `ibus restart` (or the daemon killed and the desktop starting a new
#     one) while the application keeps the focus: the program registers its engine again
#     and selects it over the new daemon's default, and typing works again (the
#     applications find the new daemon by its address file, as on a desktop that exports no
#     fixed address).
#   ibus_desktop_test.sh gone PROGRAM DRIVER
#     typing on, then the daemon killed and none started again: after a few seconds' wait
#     for a new one the program shows typing off, and stays up.
#   ibus_desktop_test.sh back_later PROGRAM DRIVER
#     the daemon killed and typing shown off, then switched on again (typing without an
#     input method), then a daemon started again: typing moves to it at once, staying on.
#   ibus_desktop_test.sh stopped PROGRAM DRIVER
#     the address file names a daemon that is stopped (it accepts connections and never
#     answers): the program gives up on it, and takes the daemon started after it.
#   ibus_desktop_test.sh give_back PROGRAM DRIVER
#     the user's own input source (a British layout) is selected before typing goes on: it
#     is selected again when typing goes off, when the program ends (SIGTERM), and by the
#     run after one that was killed while typing held the daemon.
#   ibus_desktop_test.sh switch_away PROGRAM DRIVER
#     typing on, then the input source switched to a keyboard layout (`ibus engine`, as the
#     desktop's switcher does): the program shows typing off and passes keys untouched,
#     and F12 selects its engine again.
set -uo pipefail
case=$1
program=$2
driver=$3
app=mousepad
source "$(dirname "$0")/program_env.sh"
app_pid=
new_daemon=
stopped=
stop_all() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $stopped ]] && kill -KILL "$stopped" 2>/dev/null
  # A restarted daemon is no longer the one the session will stop.
  [[ -n $new_daemon ]] && kill "$new_daemon" 2>/dev/null
  cleanup
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  [[ -f $work/app.log ]] && { echo "--- $app output"; tail -20 "$work/app.log"; }
  exit 1
}

[[ -n ${IBUS_ADDRESS:-} && -n ${IBUS_ADDRESS_FILE:-} ]] || fail "the desktop session runs no ibus-daemon"
# A fixed address would outlive the daemon: everyone reads the address file instead.
[[ $case != switch_away ]] && unset IBUS_ADDRESS
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently
source "$(dirname "$0")/typing_apps.sh"

# Types the sentence into a fresh mousepad (F12 first when $1 is 1); fails on a wrong line.
# The application stays open, with the focus, until the next round starts another.
type_round() {
  local previous=$app_pid
  start_app "$2"
  local out
  out=$(TOVK_DRIVER_SWITCH=$1 "$driver" "$title" "$source" "$file" 60 "ami tomake bhalobashi")
  echo "$out" | grep -v '^latency_us'
  [[ -n $previous ]] && kill "$previous" 2>/dev/null
  grep -q '^sentence ok=1' <<<"$out" || fail "round $2: the sentence did not come out as chosen"
}

engine() { ibus engine 2>/dev/null; }

daemon_pid() { sed -n 's/^IBUS_DAEMON_PID=//p' "$IBUS_ADDRESS_FILE"; }

# Waits until a daemon other than the one at address $1 answers.
wait_new_daemon() {
  for ((i = 0; i < 100; i++)); do
    addr=$(ibus address 2>/dev/null) && [[ $addr != "$1" && $addr == unix:* ]] &&
      ibus list-engine >/dev/null 2>&1 && break
    addr=
    sleep 0.1
  done
  [[ -n $addr ]] || fail "ibus-daemon did not come back"
  new_daemon=$(daemon_pid)
}

# Starts a new daemon (after the old one was killed) and waits until it answers.
start_daemon() {
  local old
  old=$(ibus address 2>/dev/null)
  ibus-daemon --daemonize --xim --replace --panel=disable --emoji-extension=disable \
    >"$work/ibus.log" 2>&1 || fail "ibus-daemon did not start again"
  wait_new_daemon "$old"
}

# Waits up to 5 s for the daemon's input source to be the program's engine.
wait_engine() {
  for ((i = 0; i < 50; i++)); do
    [[ $(engine) == tovra ]] && return 0
    sleep 0.1
  done
  fail "$1 (engine: $(engine))"
}

# Waits up to $2 seconds (what a user waits for a switch to show) for the log to hold $1.
wait_log() {
  local deadline=$((SECONDS + $2))
  until grep -q "$1" "$work/log"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Waits up to 3 s for the daemon's input source to be the user's own: a layout of its own
# (`ibus engine` sets the X layout with it, and with no panel nothing sets it back), one whose
# letters are those of the US layout, so that the rounds type the same Roman keys.
user_source=xkb:gb::eng
wait_user_source() {
  for ((i = 0; i < 30; i++)); do
    [[ $(engine) == "$user_source" ]] && return 0
    sleep 0.1
  done
  fail "$1 (engine: $(engine))"
}

[[ $case == give_back ]] && { ibus engine "$user_source" || fail "could not select $user_source"; }
type_round 1 before
case $case in
  give_back)
    "$driver" --switch
    wait_user_source "typing off left the program's engine selected"
    "$driver" --switch
    wait_engine "typing did not go on again"
    kill -TERM "$pid"
    wait "$pid"
    # The daemon answers for the source of the window with the focus.
    "$driver" --click "$title"
    wait_user_source "the program ended without giving the user's source back"
    # Typing comes back on with the next start; killed then, the program leaves the daemon
    # with no source, and the start after keeps the one the killed run took: typing off
    # gives it back.
    start_program --shown "TOVK Bar" --silently
    wait_engine "typing did not come back on with the next start"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    start_program --shown "TOVK Bar" --silently
    wait_engine "typing did not come back on after the kill"
    "$driver" --click "$title"
    "$driver" --switch
    wait_user_source "typing off after a kill did not give the user's source back"
    ;;
  restart | crash)
    if [[ $case == restart ]]; then
      old=$(ibus address)
      ibus restart >/dev/null 2>&1 || fail "ibus restart failed"
      wait_new_daemon "$old"
    else
      kill -KILL "$(daemon_pid)"
      sleep 0.5
      start_daemon
    fi
    wait_engine "typing did not come back on the new daemon"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    type_round 0 after
    ;;
  gone)
    kill -KILL "$(daemon_pid)"
    # The wait for a restarted daemon, and a little more.
    wait_log "typing is off" 12 || fail "typing still shows on with no input method running"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    ;;
  switch_away)
    ibus engine xkb:us::eng || fail "could not switch the input source"
    wait_log "typing is off" 3 || fail "the program did not show typing off"
    [[ $(engine) == xkb:us::eng ]] || fail "the program took the input source back (engine: $(engine))"
    # F12 selects the program's engine again and typing goes on.
    type_round 1 again
    ;;
  back_later)
    kill -KILL "$(daemon_pid)"
    wait_log "typing is off" 12 || fail "typing still shows on with no input method running"
    # Switched on again: typing goes without an input method.
    TOVK_DRIVER_NO_IBUS=$work/log type_round 1 without
    start_daemon
    wait_engine "typing did not move to the daemon that came back"
    wait_log "input method is back" 1 || fail "the program did not say where typing went"
    type_round 0 after
    (($(grep -c "typing is off" "$work/log") == 1)) || fail "typing showed off on the way"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    ;;
  stopped)
    real=$(daemon_pid)
    # A process that listens at an address and stops: connections are accepted by the
    # system and never answered, as by a stopped daemon.
    python3 -c 'import os, signal, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
os.kill(os.getpid(), signal.SIGSTOP)' "$work/stopped.sock" &
    stopped=$!
    for ((i = 0; i < 50; i++)); do
      [[ -S $work/stopped.sock ]] && break
      sleep 0.1
    done
    sed -i -e "s|^IBUS_ADDRESS=.*|IBUS_ADDRESS=unix:path=$work/stopped.sock|" \
      -e "s|^IBUS_DAEMON_PID=.*|IBUS_DAEMON_PID=$stopped|" "$IBUS_ADDRESS_FILE"
    wait_log "did not answer in time" 3 || fail "the program is still waiting for a stopped daemon"
    kill -KILL "$real"
    # A new daemon would ask the one at the file's address to make way, and wait as well.
    rm -f "$IBUS_ADDRESS_FILE"
    start_daemon
    wait_engine "typing did not come back on the daemon started after the stopped one"
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    type_round 0 after
    ;;
  *) fail "unknown case $case" ;;
esac
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "typing through IBus after $case: as chosen"
