# Sourced by the display scripts that run the real program: a temporary home for
# everything it writes, and a trap that kills the program ($pid) and removes it.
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
# GTK and WebKit keep some allocations until exit by design; every other check stays on.
# The undefined-behaviour checks take the suppressions CTest's preset gives, also when the
# test is run without it (WebKit's own shared pointers, see tests/ubsan.supp).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" TOVK_LOG=info
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/ubsan.supp}
export TOVK_SMOKE_REPORT=$work/report
