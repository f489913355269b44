#!/usr/bin/env bash
# Run in the desktop session: the API key sits in the login keyring, which is locked when
# the program starts (a session restored without the login's unlock). The windows answer,
# the page gets no key and is told it is locked, and the record saved back as the page
# holds it (a change of anything else) keeps the key: after the user unlocks the keyring
# the key is there, and a save made then keeps it too.
set -uo pipefail
program=$1
source "$(dirname "$0")/program_env.sh"

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/log" 2>/dev/null
  exit 1
}
secrets() {
  gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method "org.freedesktop.Secret.Service.$1" "$2"
}

printf 'gsk_locked_key' | secret-tool store --label='Tovra groq_api_key' \
  xdg:schema com.tovk.app.Secret name groq_api_key || fail "could not store the key"
secrets Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null || fail "could not lock"
[[ $(secrets SearchItems "{'name':'groq_api_key'}") == "(@ao [], [objectpath "* ]] ||
  fail "the key is not in the locked keyring"

# Starts the program, waits (150 s at most) for its report and stops it.
run_program() {
  start_program --within 150
  line=$(<"$work/report")
  echo "report: $line"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  pid=
}

run_program
[[ $line == *'bridge=profile_name'* ]] || fail "the page got no settings"
[[ $line == *'saved=null'* ]] || fail "the save did not answer null"
[[ $line == *',key:locked'* ]] || fail "the page was not told the key is locked"

# The user unlocks the keyring: the key is still there.
printf '%s' "$TOVK_KEYRING_PASSWORD" | "$TOVK_DESKTOP_TOOL" unlock-keyring || fail "could not unlock"
[[ $(secret-tool lookup name groq_api_key) == gsk_locked_key ]] ||
  fail "the save while the keyring was locked lost the key"

# Unlocked, the page is given the key and a save keeps it.
run_program
[[ $line == *',key:readable'* ]] || fail "the unlocked key is not readable"
[[ $(secret-tool lookup name groq_api_key) == gsk_locked_key ]] || fail "a later save lost the key"
grep -q "gsk_locked_key" "$work/log" && fail "the key was logged"
grep -q "AddressSanitizer\|runtime error" "$work/log" && fail "sanitizer report"
echo "locked keyring: the key stayed hidden while locked and is there once unlocked"
