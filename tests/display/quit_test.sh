#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: the tray's Quit and Restart end the
# program at once while a question to a slow AI service is in flight, and a start in the
# moment the old program is still closing waits for it and then runs, instead of handing
# itself over to a program that is going away.
#   quit_test.sh PROGRAM DRIVER
set -uo pipefail
program=$1
driver=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program_env.sh"

ai_pid= pid2= pid3=
end_all() {
  [[ -n $ai_pid ]] && kill "$ai_pid" 2>/dev/null
  for p in $pid2 $pid3; do kill -KILL "$p" 2>/dev/null; done
  cleanup
}
trap end_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- first program"
  cat "$work/log"
  echo "--- second program (and its restart)"
  cat "$work/log2" 2>/dev/null
  exit 1
}

# The AI service answers only after 25 s, less than the client's own 30 s limit.
"${TOVK_NODE:-node}" "$here/voice_fake_ai.mjs" "$work/ai_address" "$work/ai_requests" "Late." 25000 &
ai_pid=$!
deadline=$((SECONDS + 30))
while [[ ! -s $work/ai_address ]]; do
  ((SECONDS < deadline)) || fail "the fake AI service did not start"
  sleep 0.1
done
export TOVK_AI_BASE_URL=$(<"$work/ai_address")
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
# Quick Ask on Alt+Q: the desktop session's window manager holds Alt+Space.
printf '{"groq_api_key":"gsk_quit_test","ui_language":"en","quick_ask_close_on_blur":false,"quick_ask_hotkey":"Alt+Q"}' \
  >"$XDG_DATA_HOME/com.tovk.app/settings.json"

# The tray's menu item labelled $2 of the program $1, chosen as a panel does.
choose() {
  local item=org.kde.StatusNotifierItem-$1-1 id
  id=$(gdbus call --session --dest "$item" --object-path /MenuBar \
    --method com.canonical.dbusmenu.GetLayout 0 'int32 -1' '@as []' |
    grep -oP "\(\K[0-9]+(?=, \{[^}]*'label': <'$2'>)")
  [[ -n $id ]] || fail "the tray menu of $1 has no item \"$2\""
  gdbus call --session --dest "$item" --object-path /MenuBar \
    --method com.canonical.dbusmenu.Event "$id" clicked '<0>' 0 >/dev/null ||
    fail "the tray menu of $1 did not take \"$2\""
}

# Waits at most $2 s for process $1 to end; whether it did.
ended_within() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Quit while a question is in flight; a start in the same moment.
start_program --silently
"$driver" ask "$work/ai_requests" slowquestion || fail "the question did not reach the AI service"
choose "$pid" Quit
rm -f "$work/report"
"$program" --silently >"$work/log2" 2>&1 &
pid2=$!
ended_within "$pid" 5 || fail "Quit waited for the AI request"
wait "$pid"
code=$?
pid=
((code == 0)) || fail "Quit ended the program with code $code"
grep -q "Tovra has stopped" "$work/log" || fail "the orderly stop did not finish"
deadline=$((SECONDS + 60))
until grep -q "Tovra is running" "$work/log2"; do
  kill -0 "$pid2" 2>/dev/null || fail "the start during the quit ended without running Tovra"
  ((SECONDS < deadline)) || fail "the start during the quit did not run Tovra"
  sleep 0.2
done
grep -q "already running" "$work/log2" && fail "the start during the quit was handed to the old program"
until [[ -s $work/report ]]; do # the new program's main page answered
  ((SECONDS < deadline)) || fail "the program started during the quit did not come up"
  sleep 0.2
done

# Restart while a question is in flight: the old program ends at once, a new one comes up.
"$driver" ask "$work/ai_requests" restartquestion || fail "the second question did not reach the AI service"
choose "$pid2" "Restart Application"
ended_within "$pid2" 5 || fail "Restart waited for the AI request"
wait "$pid2"
code=$?
pid2=
((code == 0)) || fail "Restart ended the old program with code $code"
deadline=$((SECONDS + 60))
until [[ $(grep -c "Tovra is running" "$work/log2") == 2 ]]; do
  ((SECONDS < deadline)) || fail "the restart did not run Tovra again"
  sleep 0.2
done
# The new program: the tray item on this test's own session bus carries its process id.
until pid3=$(gdbus call --session --dest org.freedesktop.DBus --object-path / \
  --method org.freedesktop.DBus.ListNames | grep -oP 'org\.kde\.StatusNotifierItem-\K[0-9]+(?=-1)'); do
  ((SECONDS < deadline)) || fail "the restarted program has no tray item"
  sleep 0.2
done
kill -TERM "$pid3"
ended_within "$pid3" 10 || fail "the restarted program did not end on SIGTERM"
pid3=
grep -q "AddressSanitizer\|runtime error" "$work/log" "$work/log2" && fail "sanitizer report"
echo "quit and restart: at once during a slow request; a start while closing waits and runs"
