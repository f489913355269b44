#!/usr/bin/env bash
# Memory with use: the program started on a fresh home against a stand-in AI service, then
# rounds of use (the dashboard with one chat message, Quick Ask with 50 words asked, the
# writing shortcut's result window, the region overlay asked about, the voice window) until
# SECONDS have passed, with the anonymous memory of the program and its WebKit processes
# printed at the start and after every round; before it, in the same run, a one-view
# WebKitGTK program of our own measured as long after its start, for the start's ratio.
# Under its own Xvfb and session bus, on the bare X server as startup.sh.
# Usage: bench/memory_rounds.sh [SECONDS] [SETTLE_SECONDS]   (default 600 and 10; uses
# build/release, from `make build`; BENCH_BUILD=build/asan measures the sanitizer build;
# BENCH_PROGRAM=PATH measures another build of the program, such as a copy kept from before
# a change; BENCH_STEPS=quick-ask,region (of chat, quick-ask, result, region, voice; or
# dashboard, the dashboard opened and closed with no message) takes only those steps in a
# round, to tell which one grows; BENCH_KEEP_LOG=FILE keeps the program's log, with its web
# process's, there; BENCH_IDLE_SECONDS=120 also prints the CPU the program uses left alone that
# long, after its start and after the rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
settle=${2:-10}
bin=$(realpath "${BENCH_BUILD:-build/release}")
export ASAN_OPTIONS=detect_leaks=0
program=$(realpath "${BENCH_PROGRAM:-$bin/app/tovk}")
for f in "$program" "$bin/bench/startup/tovk_one_view" "$bin/bench/memory_rounds_driver"; do
  [[ -x $f ]] || { echo "missing $f: run make build" >&2; exit 1; }
done

if [[ -z ${BENCH_INSIDE_X:-} ]]; then
  exec env BENCH_INSIDE_X=1 BENCH_PROGRAM="$program" \
    xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
    dbus-run-session -- "$0" "$seconds" "$settle"
fi

work=$(mktemp -d)
trap '[[ -n ${BENCH_KEEP_LOG:-} ]] && cp "$work/log" "$BENCH_KEEP_LOG"; rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME/com.tovk.app" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# A user who has set the program up: a key, so no first-run overlay.
printf '{"groq_api_key":"gsk_bench"}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
# The voice window's speech browser: one that starts and waits to be stopped.
printf '#!/bin/sh\nexec sleep 3600\n' >"$work/speech_browser" && chmod +x "$work/speech_browser"
export TOVK_SPEECH_BROWSER=$work/speech_browser TOVK_SMOKE_REPORT=$work/report TOVK_LOG=info
uptime
status=0
"$bin/bench/memory_rounds_driver" "$program" "$bin/bench/startup/tovk_one_view" \
  "$work/log" "$seconds" "$settle" "${BENCH_STEPS:-}" || status=$?
uptime
# The program's own log, for a round that missed a step.
[[ $status == 0 ]] || tail -40 "$work/log"
exit $status
