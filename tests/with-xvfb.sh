#!/usr/bin/env bash
# Usage: with-xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Runs COMMAND against a private Xvfb server of the given screen size, started on a free display
# number (-displayfd picks it, so parallel tests never race for one) and stopped afterwards.
set -euo pipefail
size=$1
shift

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$fifo"' EXIT
read -r display <"$fifo"

export DISPLAY=":$display"
unset SDL_VIDEODRIVER
"$@"
