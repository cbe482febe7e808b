#!/usr/bin/env bash
# The check for the console's CPU, on a Debian 12 machine (as root): installs Debian's AArch64 cross
# compiler, user-mode emulation, and the arm64 GoogleTest and SDL2 packages beside the host's own
# (multiarch). Builds the core and the front end for AArch64 with the console's -march/-mtune and
# warnings as errors, runs their tests under qemu, then builds them again without exceptions and RTTI.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --quiet cross

echo "== AArch64: build, tests under qemu"
# The test preset leaves out two loader tests that the emulation cannot host: one starts a thread,
# which user-mode emulation here hangs in creating; the other mounts a FUSE file system through a
# helper program. Both run natively in the other builds.
cmake --workflow --preset cross-aarch64

echo "== AArch64: build without exceptions and RTTI"
cmake --workflow --preset cross-aarch64-noexcept
