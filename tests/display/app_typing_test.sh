#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session, in the desktop session (which runs
# ibus-daemon and sends the applications' keys through it): starts the real program, then
# a real application of another toolkit, and lets the driver type everyday sentences into
# it with Bangla typing switched on by its shortcut, at 30 and 100 ms a key with four busy
# processes beside, then once with the application stopped from each Return until the next
# word is typed (it takes them in at once, as an application lagging a word behind does).
# Every sentence must come out as the engine's first choices.
#   app_typing_test.sh APP PROGRAM DRIVER [PACE_MS...]   (APP: mousepad, gnome-text-editor,
#                                            featherpad, xterm, chromium; paces 30 and 100
#                                            unless given)
# Between rounds the application is killed; TOVK_APP_CLOSE=user closes it instead as a user
# does (its window's close, through the window manager), TOVK_APP_CLOSE=after kills it only
# once the next round's window is up (the next one gets other window ids).
set -uo pipefail
app=$1
program=$2
driver=$3
paces=("${@:4}")
((${#paces[@]})) || paces=(30 100)
source "$(dirname "$0")/program_env.sh"
spinners=()
app_pid=
stop_all() {
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  [[ -n $app_pid ]] && kill -CONT "$app_pid" 2>/dev/null && kill "$app_pid" 2>/dev/null
  [[ -n ${last_pid:-} ]] && kill -CONT "$last_pid" 2>/dev/null && kill "$last_pid" 2>/dev/null
  [[ -n ${fcitx5_pid:-} ]] && kill "$fcitx5_pid" 2>/dev/null && wait "$fcitx5_pid" 2>/dev/null
  # TOVK_KEEP_LOGS=DIR keeps the program's, Fcitx5's and the application's logs there.
  [[ -n ${TOVK_KEEP_LOGS:-} ]] && cp "$work"/log "$work"/*.log "$TOVK_KEEP_LOGS"/ 2>/dev/null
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

# TOVK_IM=fcitx5: on the Fcitx5 desktop instead, started here in the program's folders.
framework=IBus
if [[ ${TOVK_IM:-} == fcitx5 ]]; then
  source "$(dirname "$0")/fcitx5_session.sh"
  start_fcitx5 || fail "no Fcitx5"
  framework=Fcitx5
fi
[[ -n ${IBUS_ADDRESS:-} || $framework == Fcitx5 ]] || fail "the desktop session runs no ibus-daemon"
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently

# Everyday sentences: punctuation after a word, digits between words (they pass as typed).
sentences=("ami tomake bhalobashi" "amar boyosh 25 bochor." "ami, tumi, kemon achho")

source "$(dirname "$0")/typing_apps.sh"

wrong=0
first=1
last_pid=
for run in "${paces[@]}" stalled; do
  start_app "$run"
  if [[ -n $last_pid ]]; then
    # The last round's application goes once the next one's window is up: a client that
    # connects after another left gets the same range of window ids, and a window manager
    # may still name the gone window active when the new one maps with its id.
    for ((i = 0; i < 100; i++)); do
      xwininfo -root -tree 2>/dev/null | grep -qF "$title" && break
      sleep 0.2
    done
    kill -CONT "$last_pid" 2>/dev/null; kill "$last_pid" 2>/dev/null
    wait "$last_pid" 2>/dev/null
    last_pid=
  fi
  pace=$run stall=
  if [[ $run == stalled ]]; then
    pace=30 stall=$app_pid
  else
    for ((i = 0; i < 4; i++)); do
      (while :; do :; done) &
      spinners+=($!)
    done
  fi
  out=$(TOVK_DRIVER_SWITCH=$first TOVK_DRIVER_STALL_PID=$stall "$driver" "$title" "$source" \
    "$file" "$pace" "${sentences[@]}")
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  spinners=()
  first=0
  echo "$app at ${pace} ms a key${stall:+, stopped from each Return to the next word}:"
  echo "$out" | grep -v '^latency_us'
  grep -q '^sentence' <<<"$out" || fail "the driver typed nothing into $app"
  wrong=$((wrong + $(grep -c '^sentence ok=0' <<<"$out")))
  grep -q '^extra' <<<"$out" && wrong=$((wrong + 1))
  kill -CONT "$app_pid" 2>/dev/null
  case ${TOVK_APP_CLOSE:-} in
    user)
      # As a user closes it: the window manager asks the application.
      "$driver" --close "$title"
      for ((i = 0; i < 100; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
      ;;
    after) last_pid=$app_pid app_pid= ; continue ;;
  esac
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  [[ -n ${TOVK_KEEP_LOGS:-} ]] && cp "$work/app.log" "$TOVK_KEEP_LOGS/app-$run.log" 2>/dev/null
done
((wrong == 0)) || fail "$wrong sentences came out wrong in $app"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "typing into $app through $framework: every sentence as the engine chose it"
