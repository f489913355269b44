#!/usr/bin/env bash
# Runs COMMAND under an X server of its own (Xvfb) with a fresh cookie, as xvfb-run does, but
# lets the server take a free display number itself (-displayfd): display tests started at
# the same time never race for one.
#   own_x_server.sh "XVFB ARGS" COMMAND...
set -u
server_args=$1
shift
dir=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server"
  rm -rf "$dir"
}
trap cleanup EXIT

cookie=$(mcookie)
# The server reads its cookies once, when it starts and before its number is known; it takes
# every cookie in the file, whatever display the entry names.
xauth -q -f "$dir/auth" add :0 . "$cookie" 2>/dev/null
mkfifo "$dir/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -auth "$dir/auth" $server_args 3>"$dir/display" 2>"$dir/log" &
server=$!
number=
read -r -t 60 number <"$dir/display"
if [[ -z $number ]]; then
  echo "own_x_server.sh: Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
xauth -q -f "$dir/auth" add ":$number" . "$cookie"
DISPLAY=:$number XAUTHORITY=$dir/auth "$@"
