# Sourced by the scripts that type into real applications (tests/display/app_typing_test.sh,
# bench/phonetic_sentences.sh): start_app LABEL starts $app on a fresh document under
# $work and sets, for app_typing_driver, its window's title, the source of its text and the
# file to read; its pid in $app_pid.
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
    *) echo "unknown application $app" >&2; return 1 ;;
  esac
  app_pid=$!
}

