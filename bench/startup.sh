#!/usr/bin/env bash
# Start-up benchmark: Tovra against a one-view WebKitGTK program of our own, both started
# the same way in the same run under one Xvfb. For each, ROUNDS starts (alternating) give
# the median time from exec to the main window mapped, from exec to the page answering
# the program, and the summed PSS of the process tree WAIT seconds after the start; then
# the ratios Tovra / one view. Each start gets a fresh home (a first run).
# Usage: bench/startup.sh [ROUNDS] [WAIT_SECONDS]   (uses build/release, from `make build`;
# BENCH_BUILD=build/asan measures the sanitizer build, both programs built alike)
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

declare -A results
for ((i = 1; i <= rounds; i++)); do
  results[one,$i]=$(run_one one "One View Baseline" "$bin/bench/startup/tovk_one_view")
  results[tovk,$i]=$(run_one tovk "Tovra" "$bin/app/tovk")
  echo "round $i: one view: ${results[one,$i]}"
  echo "round $i: tovra:    ${results[tovk,$i]}"
done

median() { # name field
  for ((i = 1; i <= rounds; i++)); do
    sed -n "s/.*$2=\([-0-9]*\).*/\1/p" <<<"${results[$1,$i]}"
  done | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'
}

echo
printf '%-22s %12s %12s %8s\n' measure "one view" tovra ratio
for field in mapped_ms answered_ms pss_kib processes; do
  a=$(median one $field)
  b=$(median tovk $field)
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')
  printf '%-22s %12s %12s %8s\n' "$field" "$a" "$b" "$ratio"
done
