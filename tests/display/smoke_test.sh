#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: starts the real program, waits (150 s at
# most) for the line it writes once "main" has loaded the embedded page and the page has
# answered through the bridge, checks that line, then stops the program by its pid.
set -uo pipefail
program=$1
source "$(dirname "$0")/program_env.sh"
export TOVK_WEB_CONSOLE=1

"$program" >"$work/log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

deadline=$((SECONDS + 150))
while [[ ! -s $work/report ]]; do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended early (exit code $?)"; }
  ((SECONDS < deadline)) || fail "no report within 150 s"
  sleep 0.2
done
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
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "smoke: page loaded from the embedded files, bridge answered, window shown"
