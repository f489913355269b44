#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: starts the real program with the
# floating bar shown, lets the driver switch Bangla typing on by its shortcut and type a
# sentence into a GTK entry of its own, then checks the entry's text and that the candidate
# popup stood at the entry's caret without taking the focus. A screenshot is kept in
# $TOVK_SCREENSHOT_DIR when that is set.
set -uo pipefail
program=$1
driver=$2
source "$(dirname "$0")/program_env.sh"

mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

# The page answers once "main" has loaded; the driver finds the bar on the screen.
start_program --shown "TOVK Bar" --silently

shot=${TOVK_SCREENSHOT_DIR:-$work}/phonetic_typing.png
out=$("$driver" "$shot" "ami tomake bhalobashi ")
echo "$out"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=

# The engine's first choice is the word meant: তোমাকে, not the misspelling তমাকে.
grep -qE '^entry=আমি তোমাকে ভাল(ো)?বাসি ami$' <<<"$out" || fail "the entry does not hold the Bangla sentence"
[[ $out == *"focus_kept=1"* ]] || fail "the popup took the focus"
popup=$(grep -o 'popup=[-0-9]*,[-0-9]* [0-9]*x[0-9]* viewable=1' <<<"$out") || fail "no popup was shown"
read -r px py ph <<<"$(sed -E 's/popup=([-0-9]+),([-0-9]+) [0-9]+x([0-9]+).*/\1 \2 \3/' <<<"$popup")"
read -r ex ey eh <<<"$(sed -E 's/.*entry=([-0-9]+),([-0-9]+) [0-9]+x([0-9]+).*/\1 \2 \3/' <<<"$out")"
# Below the entry's line, or above it where the screen ends below, within its width.
((px >= ex && px <= ex + 520)) || fail "the popup is not at the caret horizontally ($px vs $ex)"
if ((py + ph > ey + eh)); then
  ((py >= ey && py <= ey + eh + 40)) || fail "the popup is not under the caret ($py vs $ey)"
else
  ((py + ph + 40 >= ey)) || fail "the popup is not just above the caret ($py+$ph vs $ey)"
fi
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "phonetic typing: Bangla typed in place, popup at the caret, focus kept"
