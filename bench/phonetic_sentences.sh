#!/usr/bin/env bash
# System-wide Bangla typing under load: the real program (its bar shown, typing switched on
# by its shortcut) and a driver that types sentences into its own GTK entry by XTest, at
# several paces, with BUSY processes spinning beside. For each pace: the sentences that
# came out other than the engine chose them, and the time from a key's press until the
# entry shows its text (median and 99th percentile).
# Then the same in real applications of each toolkit (BENCH_APPS, by default mousepad,
# gnome-text-editor, featherpad, xterm and chromium), in the desktop session of the display
# tests, where typing goes through ibus-daemon: the sentences that came out wrong, and the
# time from a key's press to its text where the application's text can be watched as it
# changes (the terminal and the browser; the editors' text is read once, when saved). Then
# the same applications on a Fcitx5 desktop (fcitx5 and its toolkit modules instead of
# ibus-daemon, typing through the program's Fcitx5 addon).
# Then the same applications where no input method runs (the key grab with accessibility
# edits and typed keys), through the fallback typing test: there the text is read from the
# accessibility bus or the terminal's output as it changes. The browser is measured on the
# IBus path only: the fallback driver does not read a page's text.
# Usage: bench/phonetic_sentences.sh [ROUNDS] [BUSY] [PACES_MS...]
#   (uses build/release, from `make build`; BENCH_BUILD=build/asan measures that build;
#   BENCH_APPS="" leaves the applications out; BENCH_PATHS="ibus", "fcitx5" or "fallback" one
#   path, or several; BENCH_OWN=0 leaves the driver's own entry out; BENCH_AUTOREPEAT=on keeps
#   the X server's key autorepeat on while the drivers type, as a user's desktop has it: off
#   by default, so that a key press delayed past the repeat delay by the load is not repeated)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-4}
busy=${2:-8}
shift 2 2>/dev/null || shift $#
paces=("$@")
((${#paces[@]})) || paces=(30 60 100)
bin=${BENCH_BUILD:-build/release}
program=${BENCH_PROGRAM:-$bin/app/tovk}
driver=$bin/bench/phonetic_sentences_driver
app_driver=$bin/tests/display/app_typing_driver
apps=(${BENCH_APPS-mousepad gnome-text-editor featherpad xterm chromium})
paths=(${BENCH_PATHS-ibus fcitx5 fallback})
repeat=${BENCH_AUTOREPEAT:-off}
[[ $repeat == on || $repeat == off ]] || { echo "BENCH_AUTOREPEAT is on or off" >&2; exit 1; }
export TOVK_DRIVER_AUTOREPEAT=$repeat
for f in "$program" "$driver"; do
  [[ -x $f ]] || { echo "missing $f: run make build" >&2; exit 1; }
done
sentences=("ami tomake bhalobashi " "amra sobai mile kaj korbo " "ami, tumi, kemon achho ")

# Each pace in a desktop of its own (X server, session bus), with a fresh program.
row='%-18s %-9s %-6s %-5s %-7s %-8s %-11s %-11s %s\n'
if [[ -z ${BENCH_INSIDE_X:-} ]]; then
  printf "$row" application path pace busy repeat wrong median_ms p99_ms keys
  for pace in "${paces[@]}"; do
    [[ ${BENCH_OWN:-1} == 0 ]] && break
    env BENCH_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
      dbus-run-session -- "$0" "$rounds" "$busy" "$pace" 2>&1 |
      grep -v '^dbus-daemon\|^SpiRegistry\|^GNOME_KEYRING' || true
  done
  ((${#apps[@]})) || exit 0
  [[ -x $app_driver ]] || { echo "missing $app_driver: build the tests" >&2; exit 1; }
  for path in ibus fcitx5; do
    [[ " ${paths[*]} " == *" $path "* ]] || continue
    for app in "${apps[@]}"; do
      for pace in "${paces[@]}"; do
        env BENCH_INSIDE_X=1 BENCH_APP="$app" BENCH_PATH="$path" TOVK_IM="$path" \
          TOVK_DESKTOP_TOOL="$bin/tests/display/desktop_tool" \
          xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
          dbus-run-session --config-file=tests/display/session-bus.conf -- \
          tests/display/desktop_session.sh "$0" "$rounds" "$busy" "$pace" 2>&1 |
          grep -v '^dbus-daemon\|^SpiRegistry\|^GNOME_KEYRING' || true
      done
    done
  done
  [[ " ${paths[*]} " == *" fallback "* ]] || exit 0
  for app in "${apps[@]}"; do
    [[ $app == chromium ]] && continue
    # One session for every pace; its table rows: app pace busy wrong median p99.
    env TOVK_ROUNDS="$rounds" TOVK_DESKTOP_TOOL="$bin/tests/display/desktop_tool" \
      xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
      dbus-run-session --config-file=tests/display/session-bus.conf -- \
      tests/display/desktop_session.sh tests/display/fallback_typing_test.sh "$app" "$program" \
      "$bin/tests/display/typing_apps_driver" "$busy" "${paces[@]}" 2>&1 |
      awk -v app="$app" -v row="$row" -v repeat="$repeat" '$1 == app && $4 ~ /\// {
             printf row, app, "fallback", $2 "ms", $3, repeat, $4, $5, $6, "-" }
           /^  sentence/ { print > "/dev/stderr" }' || true
  done
  exit 0
fi

spinners=()
source tests/display/program_env.sh
# A runtime folder of its own: the program is one instance per runtime folder, and another
# one running on this machine would otherwise take the start over.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
stop_all() {
  unspin
  [[ -n ${fcitx5_pid:-} ]] && kill "$fcitx5_pid" 2>/dev/null && wait "$fcitx5_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT
export TOVK_LOG=warn

start_program() {
  mkdir -p "$XDG_DATA_HOME/com.tovk.app"
  printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
  "$program" --silently >"$work/log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 120))
  until [[ -s $work/report ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; cat "$work/log" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "the program did not come up" >&2; exit 1; }
    sleep 0.2
  done
  sleep 2
}
spin() {
  for ((i = 0; i < busy; i++)); do
    (while :; do :; done) &
    spinners+=($!)
  done
}
unspin() {
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null || true; done
  spinners=()
}

# Percentiles of the latency_us lines in $1: "median p99 count" in milliseconds ("- - 0"
# where no key's text could be watched, as in an editor read when saved).
latencies() {
  grep '^latency_us' <<<"$1" | tr ' ' '\n' | grep '^[0-9]' | sort -n |
    awk '{v[NR]=$1} END {if (NR==0) {print "- - 0"; exit}
         m=v[int((NR+1)/2)]; p=v[int(NR*0.99+0.999)]; if (p=="") p=v[NR];
         printf "%.1f %.1f %d\n", m/1000, p/1000, NR}'
}

if [[ -n ${BENCH_APP:-} ]]; then
  app=$BENCH_APP
  pace=${paces[0]}
  source tests/display/typing_apps.sh
  if [[ ${BENCH_PATH:-ibus} == fcitx5 ]]; then
    source tests/display/fcitx5_session.sh
    start_fcitx5 || exit 1
  fi
  start_program
  sentences=("ami tomake bhalobashi" "amar boyosh 25 bochor." "ami, tumi, kemon achho"
             "amra sobai mile kaj korbo" "tumi kothay jachho")
  out=
  switch=1
  for ((r = 0; r < rounds; r++)); do
    start_app "$r"
    spin
    out+=$(TOVK_DRIVER_SWITCH=$switch "$app_driver" "$title" "$source" "$file" "$pace" \
      "${sentences[@]}" 2>>"$work/driver.log" || true)$'\n'
    unspin
    switch=0
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  done
  total=$(grep -c '^sentence' <<<"$out" || true)
  wrong=$(grep -c '^sentence ok=0' <<<"$out" || true)
  grep '^sentence ok=0\|^typing=\|^window=' <<<"$out" | sed 's/^/  /' >&2 || true
  read -r median p99 n < <(latencies "$out")
  printf "$row" "$app" "${BENCH_PATH:-ibus}" "${pace}ms" "$busy" "$repeat" "$wrong/$total" \
    "$median" "$p99" "$n"
  exit 0
fi

for pace in "${paces[@]}"; do
  start_program # before the spinners, which would slow its start
  spin
  out=$("$driver" "$pace" "$rounds" "${sentences[@]}" 2>"$work/driver.log") ||
    { echo "driver failed at ${pace}ms:" >&2; grep -v '^sentence\|^latency' <<<"$out" >&2; tail -5 "$work/driver.log" >&2; }
  unspin
  total=$(grep -c '^sentence' <<<"$out" || true)
  wrong=$(grep -c '^sentence .*ok=0' <<<"$out" || true)
  grep '^sentence .*ok=0' <<<"$out" | sed 's/^/  /' >&2 || true
  read -r median p99 n < <(latencies "$out")
  printf "$row" "own entry" - "${pace}ms" "$busy" "$repeat" "$wrong/$total" "$median" "$p99" "$n"
done
