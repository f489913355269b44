#!/usr/bin/env bash
# With no display the program prints one clear line and exits 1, without crashing.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 "$program" >/dev/null 2>"$err"
code=$?
expected="Tovra needs a graphical desktop: no display is available."
if [[ $code -ne 1 ]]; then
  echo "expected exit code 1, got $code"; cat "$err"; exit 1
fi
if ! grep -qxF "$expected" "$err"; then
  echo "expected the line: $expected"; echo "stderr was:"; cat "$err"; exit 1
fi
if grep -q "AddressSanitizer\|runtime error" "$err"; then
  echo "sanitizer report:"; cat "$err"; exit 1
fi
echo "no display: clear message, exit code 1"
