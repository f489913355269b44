#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: listening ends with the window that
# started it. The stand-in speech browser of the voice round trip is launched for the
# voice window, which is then closed through the window manager, and for Quick Ask's
# dictation, which is hidden with Esc; each time the browser must end, and nothing it would
# have heard afterwards may reach Quick Ask's question. The voice window closed as soon as
# it shows never leaves a browser running. A browser that ends at once is noticed (the
# voice window's failure text is in the screenshot voice_browser_exited). Last, SIGTERM
# while a session listens stops the program in order, its speech browser included.
# Screenshots are kept in $TOVK_SCREENSHOT_DIR when that is set.
#   voice_listening_ends_test.sh PROGRAM DRIVER
set -uo pipefail
program=$1
driver=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program_env.sh"
shots=${TOVK_SCREENSHOT_DIR:-$work}
mkdir -p "$shots"

ai_pid=
trap '[[ -n $ai_pid ]] && kill "$ai_pid" 2>/dev/null; cleanup' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  echo "--- speech browser log"
  cat "$work/browser_log" 2>/dev/null
  exit 1
}

"${TOVK_NODE:-node}" "$here/voice_fake_ai.mjs" "$work/ai_address" "$work/ai_requests" "Noted." &
ai_pid=$!
deadline=$((SECONDS + 30))
while [[ ! -s $work/ai_address ]]; do
  ((SECONDS < deadline)) || fail "the fake AI service did not start"
  sleep 0.1
done

export TOVK_AI_BASE_URL=$(<"$work/ai_address")
export TOVK_SPEECH_BROWSER=$here/stub_speech_browser.sh
export TOVK_SPEECH_PLAN=$work/speech_plan TOVK_STUB_LOG=$work/browser_log
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
# Quick Ask on Alt+Q: the desktop session's window manager holds Alt+Space.
printf '{"groq_api_key":"gsk_voice_test","ui_language":"en","quick_ask_close_on_blur":false,"quick_ask_hotkey":"Alt+Q"}' \
  >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --silently

out=$("$driver" listening-ends "$shots" "$work/ai_requests" "$TOVK_SPEECH_PLAN" "$TOVK_STUB_LOG")
code=$?
echo "$out"
# SIGTERM, as a logout sends it, while the last session listens: the program stops as its
# Quit does, the speech browser with it.
browser=$(sed -n 's/^term\.browser=//p' <<<"$out")
kill -TERM "$pid"
deadline=$((SECONDS + 10))
while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end within 10 s of SIGTERM"
wait "$pid" 2>/dev/null
term_code=$?
pid=

grep -qxF "voice.listening=1" <<<"$out" || fail "the voice window's browser never listened"
grep -qxF "voice.hidden=1" <<<"$out" || fail "closing the voice window did not hide it"
grep -qxF "voice.browser_stopped=1" <<<"$out" ||
  fail "the speech browser kept running after the voice window was closed"
for after in 0 40 80; do
  grep -qxF "fast_close.$after.hidden=1" <<<"$out" ||
    fail "the voice window closed $after ms after it showed did not hide"
  grep -qxF "fast_close.$after.left=0" <<<"$out" ||
    fail "a speech browser ran on after the voice window was closed $after ms after it showed"
done
grep -qxF "quick_ask.dictating=1" <<<"$out" || fail "Quick Ask's dictation never started"
grep -qxF "quick_ask.hidden=1" <<<"$out" || fail "Esc did not hide Quick Ask"
grep -qxF "quick_ask.browser_stopped=1" <<<"$out" ||
  fail "the speech browser kept running after Quick Ask was hidden"
grep -qxF "quick_ask.asked=1" <<<"$out" || fail "the question did not reach the AI service"
grep -qxF "quick_ask.second_word=0" <<<"$out" ||
  fail "speech heard while Quick Ask was hidden landed in its question"
grep -qxF "exited.closed=1" <<<"$out" ||
  fail "the voice window did not take a browser that ended at once in its stride"
grep -q "The voice browser ended by itself (exit code 1)" "$work/log" ||
  fail "a browser that ended at once was not noticed"
grep -qxF "term.listening=1" <<<"$out" || fail "the last session never listened"
((term_code == 0)) || fail "SIGTERM ended the program with code $term_code, not its orderly stop"
grep -q "Stopping: the system sent signal 15" "$work/log" || fail "SIGTERM was not taken as a stop"
grep -q "Tovra has stopped" "$work/log" || fail "the orderly stop did not finish"
[[ -n $browser ]] && ! kill -0 "$browser" 2>/dev/null ||
  fail "the speech browser ran on after the program ended on SIGTERM"
((code == 0)) || fail "the driver did not finish"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "voice: the speech browser ends with the window that started it"
