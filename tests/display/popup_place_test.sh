#!/usr/bin/env bash
# Run by CTest in the desktop session, where typing goes through ibus-daemon: the candidate
# popup stands under the line typed on in a real application (GTK 4's IBus module reports
# the caret relative to its window, GTK 3's on the screen), never over it.
#   popup_place_test.sh APP PROGRAM DRIVER
set -uo pipefail
app=$1
program=$2
driver=$3
source "$(dirname "$0")/program_env.sh"
app_pid=
stop_all() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  tail -40 "$work/log"
  exit 1
}

[[ -n ${IBUS_ADDRESS:-} ]] || fail "the desktop session runs no ibus-daemon"
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently
source "$(dirname "$0")/typing_apps.sh"
start_app popup
out=$("$driver" --popup "$title") || fail "the driver could not place the popup: $out"
echo "$out"
read -r px py top bottom left right < <(sed -E \
  's/popup=(-?[0-9]+),(-?[0-9]+) line=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+)/\1 \2 \3 \4 \5 \6/' <<<"$out")
# Under the line, leaving at least its upper half (the toolkit's caret box may end a few
# pixels above the lowest pixels drawn: its caret bar, a letter's tail), and close to it;
# across, where the word begins or within it.
((py >= (top + bottom) / 2 && py <= bottom + 40)) ||
  fail "the popup's top ($py) is not just under the line typed on ($top-$bottom) in $app"
((px >= left - 30 && px <= right + 30)) ||
  fail "the popup's left edge ($px) is not at the word typed ($left-$right) in $app"
echo "the popup stands under the line typed on in $app"
