# Sourced by the display scripts that run the real program: a temporary home for
# everything it writes, a trap that kills the program ($pid) and removes it, and
# start_program, which starts it and waits until it is up.
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
# The single-instance lock lives in the runtime folder: on the bare X server, where no
# session gives one, a folder of this test's own keeps programs of other tests apart.
if [[ ${TOVK_SESSION:-} == bare || -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
# GTK and WebKit keep some allocations until exit by design; every other check stays on.
# The undefined-behaviour checks take the suppressions CTest's preset gives, also when the
# test is run without it (WebKit's own shared pointers, see tests/ubsan.supp).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" TOVK_LOG=${TOVK_LOG:-info}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/ubsan.supp}
export TOVK_SMOKE_REPORT=$work/report

# The X map state of the window titled $1: IsViewable when shown; empty (never realised) or
# IsUnMapped when hidden.
map_state() {
  xwininfo -name "$1" 2>/dev/null | sed -n 's/^ *Map State: *//p'
}

# Starts the program ($program) with ARGS, its output in $work/log and its pid in $pid, and
# waits until it has written its report (main has loaded its page and the page answered)
# and every window named by --shown is on the screen. The caller's fail() ends the test when
# the program ends early or the wait runs out (90 s unless --within says otherwise).
#   start_program [--within SECONDS] [--shown TITLE]... [--] [ARGS...]
start_program() {
  local within=90 shown=() title
  while (($#)); do
    case $1 in
      --within) within=$2; shift 2 ;;
      --shown) shown+=("$2"); shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  rm -f "$work/report"
  "$program" "$@" >"$work/log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + within))
  while [[ ! -s $work/report ]]; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended early (exit code $?)"; }
    ((SECONDS < deadline)) || fail "the program did not come up within $within s"
    sleep 0.2
  done
  for title in "${shown[@]}"; do
    until [[ $(map_state "$title") == IsViewable ]]; do
      kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended early (exit code $?)"; }
      ((SECONDS < deadline)) || fail "the window \"$title\" was not shown within $within s"
      sleep 0.2
    done
  done
}
