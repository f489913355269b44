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
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" TOVK_LOG=info
export TOVK_SMOKE_REPORT=$work/report
