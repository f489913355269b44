#!/usr/bin/env bash
# Start-up benchmark: Tovra against a one-view WebKitGTK program of our own, both started
# the same way in the same run under one Xvfb. For each, ROUNDS starts (alternating) give
# the median time from exec to the main window mapped, from exec to the page answering
# the program, and the summed PSS, private memory (USS) and anonymous memory of the process
# tree WAIT seconds after the start, and that anonymous memory split between the program,
# WebKit's network process and its web process; then the ratios Tovra / one view. PSS and
# USS move with whatever else on the machine maps the same libraries; anonymous memory does
# not. Each start gets a fresh home (a first run).
# Usage: bench/startup.sh [ROUNDS] [WAIT_SECONDS]   (uses build/release, from `make build`;
# BENCH_BUILD=build/asan measures the sanitizer build, both programs built alike;
# BENCH_BEFORE=PROGRAM also starts another build of Tovra in the same rounds, as "before",
# so that a change is measured against the one view and its own before in one run)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
wait_s=${2:-10}
bin=${BENCH_BUILD:-build/release}
export ASAN_OPTIONS=detect_leaks=0
for f in app/tovk bench/startup/tovk_one_view bench/startup/tovk_startup_probe; do
  [[ -x $bin/$f ]] || { echo "missing $bin/$f: run make build" >&2; exit 1; }
done

if [[ -z ${BENCH_INSIDE_X:-} ]]; then
  exec env BENCH_INSIDE_X=1 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
    dbus-run-session -- "$0" "$rounds" "$wait_s"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe=$bin/bench/startup/tovk_startup_probe

run_one() { # name title program...
  local name=$1 title=$2
  shift 2
  local home=$work/$name-home
  rm -rf "$home" && mkdir -p "$home"
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
    TOVK_ANSWER_REPORT="$work/report" BENCH_REPORT="$work/report" TOVK_LOG=warn \
    "$probe" "$title" "$work/report" "$wait_s" "$@" 2>/dev/null | tail -1
}

before=${BENCH_BEFORE:-}
declare -A results
for ((i = 1; i <= rounds; i++)); do
  # Like for like: the program turns WebKit's compositing off for its web process, so the
  # one view runs without it too.
  results[one,$i]=$(WEBKIT_DISABLE_COMPOSITING_MODE=1 run_one one "One View Baseline" \
    "$bin/bench/startup/tovk_one_view")
  echo "round $i: one view: ${results[one,$i]}"
  if [[ -n $before ]]; then
    results[before,$i]=$(run_one before "Tovra" "$before")
    echo "round $i: before:   ${results[before,$i]}"
  fi
  results[tovk,$i]=$(run_one tovk "Tovra" "$bin/app/tovk")
  echo "round $i: tovra:    ${results[tovk,$i]}"
done

median() { # name field
  for ((i = 1; i <= rounds; i++)); do
    # Whole names only: "anon_kib" is also the end of "web_anon_kib".
    sed -n "s/\(^\|.* \)$2=\([-0-9]*\).*/\2/p" <<<"${results[$1,$i]}"
  done | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }'; }

echo
if [[ -n $before ]]; then
  printf '%-22s %12s %12s %8s %12s %8s\n' measure "one view" before ratio tovra ratio
else
  printf '%-22s %12s %12s %8s\n' measure "one view" tovra ratio
fi
for field in mapped_ms answered_ms pss_kib uss_kib anon_kib main_anon_kib network_anon_kib web_anon_kib \
  processes; do
  a=$(median one $field)
  b=$(median tovk $field)
  if [[ -n $before ]]; then
    p=$(median before $field)
    printf '%-22s %12s %12s %8s %12s %8s\n' "$field" "$a" "$p" "$(ratio "$a" "$p")" "$b" \
      "$(ratio "$a" "$b")"
  else
    printf '%-22s %12s %12s %8s\n' "$field" "$a" "$b" "$(ratio "$a" "$b")"
  fi
done
