#!/usr/bin/env bash
# The speech browser the program finds through TOVK_SPEECH_BROWSER in the voice display
# test: the stub that opens the speech page in headless chromium with a scripted recogniser.
exec "${TOVK_NODE:-node}" "$(dirname "$0")/../speech_page/stub_browser.mjs" "$@"
