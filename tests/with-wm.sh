#!/usr/bin/env bash
# Usage: with-wm.sh COMMAND [ARGS...]
# Runs COMMAND with openbox managing the X display that DISPLAY names (run it inside with-xvfb.sh), once
# openbox has finished starting: a window mapped while it is still starting can be left unmapped, and
# SDL then waits for it without end. Exits with 77, which CTest counts as a skip, where openbox is not
# installed.
set -euo pipefail
if ! command -v openbox >/dev/null; then
    echo "openbox is not installed"
    exit 77
fi
ready=$(mktemp -u)
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 100); do
    [ -e "$ready" ] && break
    sleep 0.1
done
"$@"
