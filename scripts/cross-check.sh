#!/usr/bin/env bash
# The check for the console's CPU, on a Debian 12 machine (as root): installs Debian's AArch64 cross
# compiler, user-mode emulation, and the arm64 GoogleTest and SDL2 packages beside the host's own
# (multiarch). Builds the core and the front end for AArch64 with the console's -march/-mtune and
# warnings as errors, runs their tests under qemu, then builds them again without exceptions and RTTI.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++-aarch64-linux-gnu qemu-user-static
    libgtest-dev:arm64 libsdl2-dev:arm64
)

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # Another apt run on the machine may hold the lock for a while; wait for it rather than fail.
    apt-get update -qq -o DPkg::Lock::Timeout=300
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}"
fi

echo "== AArch64: build, tests under qemu"
cmake --preset cross-aarch64
cmake --build --preset cross-aarch64
# The test preset leaves out two loader tests that the emulation cannot host: one starts a thread,
# which user-mode emulation here hangs in creating; the other mounts a FUSE file system through a
# helper program. Both run natively in the other builds.
ctest --preset cross-aarch64

echo "== AArch64: build without exceptions and RTTI"
cmake --preset cross-aarch64-noexcept
cmake --build --preset cross-aarch64-noexcept
