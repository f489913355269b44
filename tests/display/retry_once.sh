#!/usr/bin/env bash
# Runs a test that types into another window, and runs it once more only if it failed,
# saying so. Typing under load can still put letters out of order (an open fault); a
# second failure fails the test.
"$@" && exit 0
echo "retry_once: the first attempt failed; trying once more" >&2
exec "$@"
