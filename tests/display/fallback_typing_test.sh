#!/usr/bin/env bash
# Run by CTest in the desktop session: system-wide typing where no input method framework
# runs (the applications and the program get none), into a real application from Debian:
# mousepad (GTK 3), featherpad (Qt 5), gnome-text-editor (GTK 4), xterm running cat or a
# chromium text area. The driver switches typing on
# by its shortcut and types sentences at each pace with BUSY processes spinning beside;
# every sentence must come out as the engine chooses it, and a terminal must get no byte
# the user did not type.
#   fallback_typing_test.sh APP PROGRAM DRIVER [BUSY [PACE_MS...]]
# Also a measurement: it prints the wrong sentences and the key-to-text latency per pace.
# TOVK_APP_IM=ibus gives the applications the IBus variables of a GNOME-like desktop whose
# daemon is not running; TOVK_SENTENCES="one|two" types other sentences.
set -uo pipefail
app=$1
program=$2
driver=$3
busy=${4:-8}
shift 3
shift $(($# > 0 ? 1 : 0))
paces=("$@")
((${#paces[@]})) || paces=(30 100)
rounds=${TOVK_ROUNDS:-1}
source "$(dirname "$0")/program_env.sh"

# No input method (IBus finds its daemon by either variable): the program types through its
# own key grab, and the applications read their keys plainly.
unset IBUS_ADDRESS IBUS_ADDRESS_FILE QT_IM_MODULE
if [[ ${TOVK_APP_IM:-} == ibus ]]; then
  export GTK_IM_MODULE=ibus QT_IM_MODULE=ibus XMODIFIERS=@im=ibus LANG=C.UTF-8
else
  export GTK_IM_MODULE=gtk-im-context-simple XMODIFIERS=@im=none LANG=C.UTF-8
fi

mkdir -p "$XDG_DATA_HOME/com.tovk.app"
# A user who has set the program up: no first-run overlay holds the main window's keys.
printf '{"show_tovk_bar":true,"groq_api_key":"gsk_display_test"}' \
  >"$XDG_DATA_HOME/com.tovk.app/settings.json"

spinners=()
app_pid=
stop_all() {
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  # TOVK_KEEP_LOGS=DIR keeps the program's, the driver's and the application's logs there.
  [[ -n ${TOVK_KEEP_LOGS:-} ]] && cp "$work"/log "$work"/*.log "$TOVK_KEEP_LOGS"/ 2>/dev/null
  cleanup
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  tail -50 "$work/log"
  exit 1
}

# Beside mousepad the program's main window is up too: its Home composer is typed into
# last, typing on.
own=()
if [[ $app == mousepad ]]; then
  start_program --within 180 --shown "TOVK Bar" --shown Tovra
  own=(--own Tovra)
else
  start_program --within 180 --shown "TOVK Bar" --silently
fi

notes=$work/notes.txt
: >"$notes"
case $app in
  mousepad)
    mousepad --disable-server "$notes" >"$work/app.log" 2>&1 &
    read_text=(--bus) title=notes.txt ;;
  featherpad)
    # Qt speaks the accessibility bus only when asked: a user with assistive technology on.
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 featherpad "$notes" >"$work/app.log" 2>&1 &
    read_text=(--bus) title=notes.txt ;;
  gnome-text-editor)
    # Measured, not tested: GTK 4 draws without GL here.
    GSK_RENDERER=cairo gnome-text-editor --standalone "$notes" >"$work/app.log" 2>&1 &
    read_text=(--saved "$notes") title=notes ;;
  xterm)
    # cat writes each byte as it comes: what the terminal sent, and nothing else.
    xterm -u8 -fa Monospace -T Terminal -e sh -c "stty -icanon; exec cat >$work/typed" \
      >"$work/app.log" 2>&1 &
    read_text=(--file "$work/typed") title=Terminal ;;
  chromium)
    # A page's text area, its value logged at each change: the browser without accessibility
    # (no assistive technology asks for it), so its text is typed.
    cat >"$work/page.html" <<'HTML'
<!doctype html><meta charset="utf-8"><title>Typing page</title>
<textarea id="t" autofocus style="width:96vw;height:90vh"></textarea>
<script>
  const t = document.getElementById("t");
  t.addEventListener("input", () => console.log("TEXT:" + JSON.stringify(t.value).slice(1, -1)));
</script>
HTML
    chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu \
      --password-store=basic --user-data-dir="$work/chromium" --enable-logging=stderr \
      --app="file://$work/page.html" >"$work/app.log" 2>&1 &
    read_text=(--console "$work/app.log") title="Typing page" ;;
  *) fail "unknown application $app" ;;
esac
app_pid=$!

sentences=("ami tomake bhalobashi " "amra sobai mile kaj korbo " "ami, tumi, kemon achho "
  "amar boyos 25 bochor. " "amader desh khub sundor, tai na? ")
[[ -n ${TOVK_SENTENCES:-} ]] && IFS='|' read -ra sentences <<<"$TOVK_SENTENCES"
wrong_total=0
printf '%-12s %-6s %-6s %-8s %-10s %-10s\n' app pace busy wrong median_ms p99_ms
for pace in "${paces[@]}"; do
  for ((i = 0; i < busy; i++)); do
    (while :; do :; done) &
    spinners+=($!)
  done
  out=$("$driver" "${read_text[@]}" "$title" "$pace" "$rounds" "${sentences[@]}" 2>"$work/driver.log")
  status=$?
  for s in "${spinners[@]}"; do kill "$s" 2>/dev/null; done
  spinners=()
  ((status == 0)) || fail "the driver could not type at ${pace} ms: $out $(tail -3 "$work/driver.log")"
  total=$(grep -c '^sentence' <<<"$out")
  wrong=$(grep -c '^sentence .*ok=0' <<<"$out")
  grep '^sentence .*ok=0' <<<"$out" | sed 's/^/  /'
  read -r median p99 < <(grep '^latency_us' <<<"$out" | tr ' ' '\n' | tail -n +2 | sort -n |
    awk '{v[NR]=$1} END {if (NR==0) {print "- -"; exit}
         m=v[int((NR+1)/2)]; p=v[int(NR*0.99+0.999)]; if (p=="") p=v[NR];
         printf "%.1f %.1f\n", m/1000, p/1000}')
  printf '%-12s %-6s %-6s %-8s %-10s %-10s\n' "$app" "$pace" "$busy" "$wrong/$total" "$median" "$p99"
  wrong_total=$((wrong_total + wrong))
  # Where the text is on the bus the word is corrected in place as it is typed.
  if [[ ${read_text[0]} == --bus ]] && grep -q '^in_place=0$' <<<"$out"; then
    fail "$app was not edited in place through the accessibility bus"
  fi
done
# A shortcut started the moment a sentence ends (Control held 400 ms): what the program still
# owes of the sentence waits for its release instead of becoming the shortcut's keys.
out=$(TOVK_DRIVER_HOLD_CONTROL_MS=400 "$driver" "${read_text[@]}" "$title" 60 1 \
  "amar boyos 25 bochor. " "amader desh khub sundor, tai na? " 2>"$work/driver.log") ||
  fail "the driver could not type with Control held after: $out $(tail -3 "$work/driver.log")"
if grep -q '^sentence .*ok=0' <<<"$out"; then
  fail "a sentence ended by a held Control came out wrong: $(grep '^sentence .*ok=0' <<<"$out")"
fi
echo "control held after the sentence: exact"
if ((${#own[@]})); then
  # Typing on again, then into the Home composer with its own Bangla switch on: the
  # composer takes the engine's word with Space.
  out=$("$driver" "${own[@]}" "${read_text[@]}" "$title" 100 0 "${sentences[0]}" 2>"$work/driver.log")
  own_line=$(grep '^own' <<<"$out")
  echo "$own_line"
  [[ $own_line == "own ok=1 "* ]] || fail "the Home composer did not compose as its switch says: $out"
fi
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
((wrong_total == 0)) || fail "$wrong_total sentences came out other than typed in $app"
echo "fallback typing into $app: every sentence exact"
