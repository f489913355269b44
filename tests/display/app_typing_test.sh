#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session, in the desktop session (which runs
# ibus-daemon and sends the applications' keys through it): starts the real program, then
# a real application of another toolkit, and lets the driver type everyday sentences into
# it with Bangla typing switched on by its shortcut, at 30 and 100 ms a key with four busy
# processes beside. Every sentence must come out as the engine's first choices.
#   app_typing_test.sh APP PROGRAM DRIVER   (APP: mousepad, gnome-text-editor, featherpad,
#                                            xterm, chromium)
set -uo pipefail
app=$1
program=$2
driver=$3
source "$(dirname "$0")/program_env.sh"
spinners=()
app_pid=
stop_all() {
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  cleanup
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log"
  [[ -f $work/app.log ]] && { echo "--- $app output"; tail -20 "$work/app.log"; }
  exit 1
}

[[ -n ${IBUS_ADDRESS:-} ]] || fail "the desktop session runs no ibus-daemon"
mkdir -p "$XDG_DATA_HOME/com.tovk.app"
printf '{"show_tovk_bar":true}' >"$XDG_DATA_HOME/com.tovk.app/settings.json"
start_program --shown "TOVK Bar" --silently

# Everyday sentences: punctuation after a word, digits between words (they pass as typed).
sentences=("ami tomake bhalobashi" "amar boyosh 25 bochor." "ami, tumi, kemon achho")

# Starts the application on a fresh document; sets title (part of its window's title),
# source and file for the driver.
start_app() {
  local doc=$work/doc-$1.txt
  : >"$doc"
  case $app in
    mousepad)
      mousepad --disable-server "$doc" >"$work/app.log" 2>&1 &
      title=doc-$1.txt source=save file=$doc ;;
    gnome-text-editor)
      GSK_RENDERER=cairo gnome-text-editor --standalone "$doc" >"$work/app.log" 2>&1 &
      title=doc-$1 source=save file=$doc ;;
    featherpad)
      featherpad --standalone "$doc" >"$work/app.log" 2>&1 &
      title=doc-$1 source=save file=$doc ;;
    xterm)
      # The terminal hands each character on at once, unechoed, to a file.
      LC_ALL=C.UTF-8 xterm -u8 -T "Typing $1" -e sh -c "stty -icanon -echo; exec cat >'$doc'" \
        >"$work/app.log" 2>&1 &
      title="Typing $1" source=file file=$doc ;;
    chromium)
      local page=$work/page.html
      cat >"$page" <<'HTML'
<!doctype html><meta charset="utf-8"><title>Typing page</title>
<textarea id="t" autofocus style="width:96vw;height:90vh"></textarea>
<script>
  const t = document.getElementById("t");
  t.addEventListener("input", () => console.log("TEXT:" + JSON.stringify(t.value).slice(1, -1)));
</script>
HTML
      chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu \
        --password-store=basic --user-data-dir="$work/chromium-$1" --enable-logging=stderr \
        --app="file://$page" >"$work/app.log" 2>&1 &
      title="Typing page" source=console file=$work/app.log ;;
    *) fail "unknown application $app" ;;
  esac
  app_pid=$!
}

wrong=0
first=1
for pace in 30 100; do
  start_app "$pace"
  for ((i = 0; i < 4; i++)); do
    (while :; do :; done) &
    spinners+=($!)
  done
  out=$(TOVK_DRIVER_SWITCH=$first "$driver" "$title" "$source" "$file" "$pace" "${sentences[@]}")
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  spinners=()
  first=0
  echo "$app at ${pace} ms a key:"
  echo "$out" | grep -v '^latency_us'
  grep -q '^sentence' <<<"$out" || fail "the driver typed nothing into $app"
  wrong=$((wrong + $(grep -c '^sentence ok=0' <<<"$out")))
  grep -q '^extra' <<<"$out" && wrong=$((wrong + 1))
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
done
((wrong == 0)) || fail "$wrong sentences came out wrong in $app"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "typing into $app through IBus: every sentence as the engine chose it"
