#!/usr/bin/env bash
# Builds the program and runs it (as root on a fresh Debian machine: it installs what it needs first).
#   run.sh             the sample card
#   run.sh ROM         a card made for this run whose ROM folder holds a link to ROM
#   run.sh SOURCE.asm  a card made for this run whose ROM folder holds SOURCE.ch8, assembled from it
#   run.sh FOLDER      a card made for this run whose ROM folder holds FOLDER's files, each as above
# The picker comes first either way. With no display at all, the card runs headless on a private X
# server with a short scripted demo that writes PNG captures. The desktop layer's settings pass
# through the environment.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -gt 1 ]; then
    echo "usage: run.sh [ROM file, assembly source (.asm) or folder]" >&2
    exit 2
fi
if [ $# -eq 1 ] && [ ! -e "$1" ]; then
    echo "run.sh: no such file or folder: $1" >&2
    exit 2
fi

bash "$root/scripts/install-deps.sh" --quiet run
(cd "$root" && cmake --workflow --preset run)
program=$root/build/run/src/chip8
assembler=$root/build/run/tools/chip8asm/chip8asm

card=$root/build/run/card
if [ $# -eq 1 ]; then
    card=$(mktemp -d)
    trap 'rm -rf "$card"' EXIT
    mkdir -p "$card/switch/roms/chip8"
    # A ROM of the card: an assembly source is assembled into one, any other file is linked.
    add_rom() {
        local rom=$card/switch/roms/chip8/${1##*/}
        [[ $1 != *.asm ]] || rom=${rom%.asm}.ch8
        if [ -e "$rom" ] || [ -L "$rom" ]; then
            echo "run.sh: two of the files given would both be ${rom##*/} on the card" >&2
            exit 2
        fi
        if [[ $1 == *.asm ]]; then
            "$assembler" "$1" -o "$rom"
        else
            ln -s "$1" "$rom"
        fi
    }
    given=$(realpath "$1")
    if [ -d "$given" ]; then
        for f in "$given"/*; do
            [ ! -f "$f" ] || add_rom "$f"
        done
    else
        add_rom "$given"
    fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    CHIP8_SDCARD=$card "$program"
    exit
fi

# Headless: the picker, then each ROM of the card in turn for a few seconds. A ROM that does not load
# is named with the program's own line, and the demo then ends with status 1.
out=$(mktemp -d /tmp/chip8-demo-XXXXXX)
echo "No display: running the card headless on a private X server; captures go to $out"
script=$out/input.txt
count=$(find "$card/switch/roms/chip8/" -mindepth 1 -maxdepth 1 | wc -l)
failed=0
for ((i = 0; i < count; i++)); do
    # Down i times from frame 20 on, A at frame 60 + 4i, then + held 3 s later.
    {
        for ((d = 0; d < i; d++)); do
            echo "$((20 + 4 * d)) DDOWN"
            echo "$((22 + 4 * d))"
        done
        echo "$((60 + 4 * i)) A"
        echo "$((62 + 4 * i))"
        echo "$((240 + 4 * i)) PLUS"
    } >"$script"
    status=0
    (
        cd "$out"
        CHIP8_SDCARD=$card CHIP8_INPUT_SCRIPT=$script CHIP8_CAPTURE_FRAMES=$((50 + 4 * i)),exit \
            "$root/tests/with-xvfb.sh" 1280x720 "$program" >"$out/output-$i.txt"
    ) || status=$?
    mv "$out/frame-$(printf %06d $((50 + 4 * i))).png" "$out/picker-$i.png" 2>/dev/null || true
    if [ "$status" -eq 0 ]; then
        mv "$out/exit.png" "$out/rom-$i.png" 2>/dev/null || true
        continue
    fi
    # The exit capture then shows no ROM.
    rm -f "$out/exit.png"
    failed=1
    rom=$(sed -n 's/^Loading: //p' "$out/output-$i.txt" | head -n 1)
    if [ "$status" -eq 255 ]; then
        echo "run.sh: ${rom##*/} did not load: $(tail -n 1 "$out/output-$i.txt")" >&2
    else
        echo "run.sh: ${rom##*/} ended with status $status (its output: $out/output-$i.txt)" >&2
    fi
done
rm -f "$script"
echo "Wrote: $(cd "$out" && ls -- *.png | tr '\n' ' ')"
exit "$failed"
