#!/usr/bin/env bash
# Usage: with-wm.sh COMMAND [ARGS...]
# Runs COMMAND with openbox managing the X display that DISPLAY names (run it inside with-xvfb.sh).
# Exits with 77, which CTest counts as a skip, where openbox is not installed.
set -euo pipefail
if ! command -v openbox >/dev/null; then
    echo "openbox is not installed"
    exit 77
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
"$@"
