#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: the voice window's round trip with the
# whole program. The speech browser it finds is the stub (headless chromium with a scripted
# recogniser, kept off the network); the AI service is a fake on loopback. The driver's GTK
# entry is in front when it presses the voice shortcut; the recognised Bangla appears, its
# translation is asked for and shown, and each version in turn is committed into the entry;
# a third session is begun by the floating bar's dictate button; in a fourth the browser
# says goodbye, Space reopens it, and the words of both browsers are committed.
# Screenshots are kept in $TOVK_SCREENSHOT_DIR when that is set.
#   voice_round_trip_test.sh PROGRAM DRIVER [UI_LANGUAGE]
set -uo pipefail
program=$1
driver=$2
ui=${3:-en}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program_env.sh"
shots=${TOVK_SCREENSHOT_DIR:-$work}
mkdir -p "$shots"

spoken="আমি তোমাকে ভালোবাসি"
translation="I love you so much."
ai_pid=
trap '[[ -n $ai_pid ]] && kill "$ai_pid" 2>/dev/null; cleanup' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

"${TOVK_NODE:-node}" "$here/voice_fake_ai.mjs" "$work/ai_address" "$work/ai_requests" \
  "$translation" &
ai_pid=$!
deadline=$((SECONDS + 30))
while [[ ! -s $work/ai_address ]]; do
  ((SECONDS < deadline)) || fail "the fake AI service did not start"
  sleep 0.1
done

export TOVK_AI_BASE_URL=$(<"$work/ai_address")
export TOVK_SPEECH_BROWSER=$here/stub_speech_browser.sh
export TOVK_STUB_ARGS=$work/browser_args
export TOVK_SPEECH_PLAN=$work/speech_plan TOVK_STUB_LOG=$work/browser_log
export TOVK_SPEECH_SCRIPT="[[[\"আমি তোমাকে\",false]],[[\"$spoken\",true]]]"
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true,"groq_api_key":"gsk_voice_test","ui_language":"%s"}' "$ui" \
  >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently

out=$("$driver" round-trip "$shots" "$work/ai_requests" "ভালোবাসি" "$TOVK_SPEECH_PLAN" \
  "$TOVK_STUB_LOG")
code=$?
echo "$out"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=
((code == 0)) || fail "the driver did not finish its four rounds"

grep -qxF "translated.entry=$translation" <<<"$out" ||
  fail "the translated version did not reach the entry"
grep -qxF "spoken.entry=$translation$spoken" <<<"$out" ||
  fail "the spoken version did not follow it in the entry"
grep -qxF "bar.entry=$translation$spoken$spoken" <<<"$out" ||
  fail "the bar's dictate button did not bring a voice session for the entry"
grep -qxF "reopen.entry=$translation$spoken$spoken$spoken তৃতীয়" <<<"$out" ||
  fail "the reopened browser's words did not follow the earlier ones of the session"
[[ $out != *"window_after=1"* ]] || fail "the voice window stayed open after a commit"
grep -qxF "bar.shown_after=1" <<<"$out" || fail "the floating bar did not come back"
grep -q "real-time Bangla-to-English interpreter" "$work/ai_requests" ||
  fail "the preview did not ask for an English translation"
grep -qF "\"content\":\"$spoken\"" "$work/ai_requests" ||
  fail "the preview did not translate the recognised text"
# The launcher's command line: eight arguments, the page on loopback with a fresh token.
[[ $(wc -l <"$work/browser_args") == 8 ]] || fail "the browser did not get eight arguments"
grep -qE '^--app=http://127\.0\.0\.1:[0-9]+/speech\?token=[0-9a-f]{32}&lang=bn-BD$' \
  "$work/browser_args" || fail "the speech page address is not as launched"
grep -q "Web Speech bridge started (hidden) via chrome on port" "$work/log" ||
  fail "the launcher did not log the start"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "voice: recognised text previewed, translated and committed into another window's entry"
