#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: starts the real program, waits (30 s at
# most) for the line it writes once "main" has loaded the embedded page and the page has
# answered through the bridge, checks that line, then stops the program by its pid.
set -uo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Everything the program writes goes to the temporary folder.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
# GTK and WebKit keep some allocations until exit by design; every other check stays on.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export TOVK_SMOKE_REPORT=$work/report TOVK_LOG=info TOVK_WEB_CONSOLE=1

"$program" >"$work/log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  exit 1
}

deadline=$((SECONDS + 30))
while [[ ! -s $work/report ]]; do
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended early (exit code $?)"; }
  ((SECONDS < deadline)) || fail "no report within 30 s"
  sleep 0.2
done
line=$(<"$work/report")
echo "report: $line"

kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=

for want in 'ready window=main' 'visible=true' 'screen=main' 'pong=pong' \
  'unknown="Command no_such_command not found"' 'csp=true' 'storage=true' 'styled=true' 'stayed=true'; do
  [[ $line == *"$want"* ]] || fail "the report lacks '$want'"
done
for font in Inter:400 Newsreader:600 'IBM Plex Mono:400'; do
  [[ $line == *"$font"* ]] || fail "the bundled font $font did not load"
done
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "smoke: page loaded from the embedded files, bridge answered, window shown"
