#!/usr/bin/env bash
# Run in the desktop session: the API key sits in the unlocked login keyring. Start after
# start, the main page reads the settings (often while the key's lookup is still under way,
# so its record holds "" for the key), saves the record back and the program is killed, as
# a user's session ends. The key is in the keyring after every start.
set -uo pipefail
program=$1
starts=${2:-8}
source "$(dirname "$0")/program_env.sh"

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log" 2>/dev/null
  exit 1
}

printf 'gsk_restart_key' | secret-tool store --label='Tovra groq_api_key' \
  xdg:schema com.tovk.app.Secret name groq_api_key || fail "could not store the key"

for ((i = 1; i <= starts; i++)); do
  start_program --within 150
  line=$(<"$work/report")
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=
  [[ $line == *'bridge=profile_name'* ]] || fail "start $i: the page got no settings ($line)"
  [[ $line == *'saved=null'* ]] || fail "start $i: the save did not answer null ($line)"
  [[ $(secret-tool lookup name groq_api_key) == gsk_restart_key ]] ||
    fail "start $i: the key is gone from the keyring"
  grep -q "gsk_restart_key" "$work/log" && fail "start $i: the key was logged"
  grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "start $i: sanitizer report"
  grep -q '"groq_api_key":"gsk_' "$XDG_DATA_HOME/com.tovk.app/settings.json" &&
    fail "start $i: the key is in the settings file"
done
echo "keyring restarts: the key is in the keyring after $starts starts, each saving the record"
