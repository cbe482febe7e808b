#!/usr/bin/env bash
# Builds the program and runs it (as root on a fresh Debian machine: it installs what it needs first).
#   run.sh             the sample card
#   run.sh ROM         a card made for this run whose ROM folder holds a link to ROM
#   run.sh SOURCE.asm  a card made for this run whose ROM folder holds SOURCE.ch8, assembled from it
#   run.sh FOLDER      a card made for this run whose ROM folder holds FOLDER's files, each as above,
#                      but for what plainly is no ROM, named in one line
# The picker comes first either way. With no display at all, the card runs headless on a private X
# server with a short scripted demo that writes PNG captures. The desktop layer's settings pass
# through the environment.
set -euo pipefail
shopt -s nullglob
root=$(cd "$(dirname "$0")/.." && pwd)

# A name as the program shows one: control bytes as \xHH, so that every line stays one line.
visible() {
    local name=$1 code hex byte
    for code in {1..31} 127; do
        printf -v hex %02x "$code"
        printf -v byte "\\x$hex"
        name=${name//"$byte"/\\x$hex}
    done
    printf '%s' "$name"
}

if [ $# -gt 1 ]; then
    echo "usage: run.sh [ROM file, assembly source (.asm) or folder]" >&2
    exit 2
fi
if [ $# -eq 1 ] && [ ! -e "$1" ]; then
    echo "run.sh: no such file or folder: $(visible "$1")" >&2
    exit 2
fi
# A FIFO or a device would hold the assembler, or the loader, waiting.
if [ $# -eq 1 ] && [ ! -f "$1" ] && [ ! -d "$1" ]; then
    echo "run.sh: neither a regular file nor a folder: $(visible "$1")" >&2
    exit 2
fi

bash "$root/scripts/install-deps.sh" --quiet run
mkdir -p "$root/build/logs"
build_log=build/logs/run-build.log
if ! (cd "$root" && cmake --workflow --preset run) >"$root/$build_log" 2>&1; then
    tail -n 40 "$root/$build_log" >&2
    echo "run.sh: the build failed; its whole log: $build_log" >&2
    exit 1
fi
if grep -q '^ninja: no work to do' "$root/$build_log"; then
    echo "run.sh: the program in build/run/ is up to date"
else
    echo "run.sh: built the program into build/run/ (the build's log: $build_log)"
fi
program=$root/build/run/src/chip8
assembler=$root/build/run/tools/chip8asm/chip8asm

# The program runs in a folder of its own, where the card is `card`: the picker then names each ROM by
# a short path, and a long name still fits its line.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
card=$work/card
if [ $# -eq 0 ]; then
    ln -s "$root/build/run/card" "$card"
else
    mkdir -p "$card/switch/roms/chip8"
    # A ROM of the card: an assembly source is assembled into one, any other file is linked.
    add_rom() {
        local rom=$card/switch/roms/chip8/${1##*/}
        [[ $1 != *.asm ]] || rom=${rom%.asm}.ch8
        if [ -e "$rom" ] || [ -L "$rom" ]; then
            echo "run.sh: two of the files given would both be $(visible "${rom##*/}") on the card" >&2
            exit 2
        fi
        if [[ $1 == *.asm ]]; then
            "$assembler" "$1" -o "$rom"
        else
            ln -s "$1" "$rom"
        fi
    }
    # Whether a folder's entry plainly is no ROM (a ROM pack holds notes and sources beside its
    # ROMs), and if so, what to say after its name: nothing where the name itself says it.
    no_rom() {
        local name=${1##*/}
        if [ ! -f "$1" ]; then
            echo " (not a regular file)"
        elif [[ ${name,,} =~ \.(txt|md|nfo|8o|c|h|s)$ ]]; then
            echo ""
        elif [[ $name != *.asm ]] && [ "$(stat -L -c %s -- "$1")" -gt 3584 ]; then
            echo " (over 3584 bytes)"
        else
            return 1
        fi
    }
    given=$(realpath -- "$1")
    if [ -d "$given" ]; then
        left_out=()
        for f in "$given"/*; do
            if why=$(no_rom "$f"); then
                left_out+=("$(visible "${f##*/}")$why")
            else
                add_rom "$f"
            fi
        done
        if [ ${#left_out[@]} -gt 0 ]; then
            list=$(printf ', %s' "${left_out[@]}")
            echo "run.sh: left out, as no ROM: ${list:2}"
        fi
    else
        add_rom "$given"
    fi
fi
count=$(find "$card/switch/roms/chip8/" -mindepth 1 -maxdepth 1 -printf . | wc -c)
if [ "$count" -eq 0 ]; then
    echo "run.sh: no ROM on the card made of $(visible "${1:-build/run/card}")" >&2
    exit 2
fi

# Relative paths in the settings still name what they named where run.sh was started, and captures
# still go there by default.
for setting in CHIP8_INPUT_SCRIPT CHIP8_CAPTURE_DIR CHIP8_CONSOLE_FONT CHIP8_CONSOLE_TEXT; do
    if [ -n "${!setting:-}" ] && [[ ${!setting} != /* ]]; then
        export "$setting=$PWD/${!setting}"
    fi
done
if [ -n "${CHIP8_CAPTURE_FRAMES:-}" ] && [ -z "${CHIP8_CAPTURE_DIR:-}" ]; then
    export CHIP8_CAPTURE_DIR=$PWD
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    status=0
    (cd "$work" && CHIP8_SDCARD=card "$program") || status=$?
    echo "run.sh: the program ended with status $status (docs/behaviour.md says what each status means)"
    exit "$status"
fi

# Headless: the picker, then each ROM of the card in turn for a few seconds. A ROM that does not load
# is named with the program's own line, and the demo then ends with status 1.
out=$(mktemp -d /tmp/chip8-demo-XXXXXX)
echo "No display: running the card headless on a private X server; captures go to $out"
# Ctrl-C reaches the program and its X server too, and ends the whole demo, not one ROM's run.
trap 'echo "run.sh: interrupted; the captures so far are in $out" >&2; exit 130' INT
# What a run printed, as much of it as is worth keeping: a ROM that repeats an unknown instruction
# prints a line at every pass, hundreds of megabytes a second. The first lines, then a count of the rest.
keep=1000
kept() {
    awk -v keep="$keep" 'NR <= keep { print; next }
        END { if (NR > keep) printf "run.sh: %.0f lines in all; the rest were not kept\n", NR }' >"$1"
}
script=$work/input.txt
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
    output=$out/output-$i.txt
    status=0
    (
        cd "$work"
        CHIP8_SDCARD=card CHIP8_INPUT_SCRIPT=$script CHIP8_CAPTURE_DIR=$out \
            CHIP8_CAPTURE_FRAMES=$((50 + 4 * i)),exit "$root/tests/with-xvfb.sh" 1280x720 "$program" |
            kept "$output"
    ) || status=$?
    rom=$(sed -n 's/^Loading: //p' "$output" | head -n 1)
    rom=${rom##*/}
    last=$(tail -n 1 "$output")
    if [[ $last =~ ^run\.sh:\ ([0-9]+)\ lines\ in\ all ]]; then
        echo "run.sh: $rom printed ${BASH_REMATCH[1]} lines; the first $keep are in $output"
    fi
    mv "$out/frame-$(printf %06d $((50 + 4 * i))).png" "$out/picker-$i.png" 2>/dev/null || true
    if [ "$status" -eq 0 ]; then
        mv "$out/exit.png" "$out/rom-$i.png" 2>/dev/null || true
        continue
    fi
    # The exit capture then shows no ROM.
    rm -f "$out/exit.png"
    failed=1
    if [ "$status" -eq 255 ]; then
        echo "run.sh: $rom did not load: $last" >&2
    else
        echo "run.sh: $rom ended with status $status (its output: $output)" >&2
    fi
done
echo "Wrote: $(cd "$out" && ls -- *.png | tr '\n' ' ')"
exit "$failed"
