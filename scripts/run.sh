#!/usr/bin/env bash
# Builds the program and runs it on the sample card (as root on a fresh Debian machine: it installs
# what it needs first). Needs a display; settings of the desktop layer pass through the environment.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
CHIP8_SDCARD="${CHIP8_SDCARD:-build/release/card}" exec build/release/src/chip8
