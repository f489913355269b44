#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: starts the real program, waits (150 s at
# most) for the line it writes once "main" has loaded the embedded page and the page has
# answered through the bridge, checks that line, then stops the program by its pid.
set -uo pipefail
program=$1
source "$(dirname "$0")/program_env.sh"
export TOVK_WEB_CONSOLE=1

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

start_program --within 150
line=$(<"$work/report")
echo "report: $line"

kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=

for want in 'ready window=main' 'visible=true' 'screen=main' 'bridge=profile_name' \
  'unknown="Command no_such_command not found"' 'csp=true' 'storage=true' 'styled=true' 'stayed=true'; do
  [[ $line == *"$want"* ]] || fail "the report lacks '$want'"
done
for font in Inter:400 Newsreader:600 'IBM Plex Mono:400'; do
  [[ $line == *"$font"* ]] || fail "the bundled font $font did not load"
done
[[ $line == *'saved=null'* ]] || fail "saving the record as shown did not answer null"
if [[ -n ${TOVK_NOTIFICATIONS:-} ]]; then
  # The desktop session: openbox holds Alt+Space, the default Quick Ask shortcut. The others
  # work, the user is told which one is taken, and Settings shows it as not working.
  [[ $line == *'status=taken:quick_ask_hotkey,key:readable'* ]] ||
    fail "Settings is not told that Alt+Space is taken"
  grep -qF 'Alt+Space (Quick Ask) is in use by another app. Please change it in Settings.' \
    "$TOVK_NOTIFICATIONS" || fail "no notification names Alt+Space: $(cat "$TOVK_NOTIFICATIONS")"
  grep -q "Failed to register Quick Ask hotkey 'Alt+Space'" "$work/log" ||
    fail "openbox did not hold Alt+Space"
  grep -q "Failed to register hotkey '" "$work/log" && fail "the writing shortcut was refused"
  grep -q "No notification area shows the tray icon" "$work/log" &&
    fail "the tray watcher did not take the tray icon"
else
  [[ $line == *'status=taken:,key:readable'* ]] || fail "a bare X server holds no shortcut"
fi
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "smoke: page loaded from the embedded files, bridge answered, window shown"
