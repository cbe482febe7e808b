#!/usr/bin/env bash
# The console checks, with the console toolchain that DEVKITPRO names: builds the console preset and
# reads its package back as the console's loader does (scripts/package-check.py, through the build's
# check_package target, which knows the title, the icon and the executable). Then the console layer's
# tests: the toolchain compiles the layer and the stand-ins for the runtime against the runtime's own
# headers; Debian's AArch64 cross compiler links them with the tests, which run under qemu, since the
# toolchain makes no program that runs here. Without DEVKITPRO, one line says what is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DEVKITPRO:-}" ]; then
    echo "== console checks skipped: DEVKITPRO is not set, so there is no console toolchain for the" \
        "console build, its package check and the console layer's tests"
    exit 0
fi
# A DEVKITPRO that names no full toolchain is a set-up to mend, not a machine without one.
missing=()
for part in cmake/Switch.cmake devkitA64 libnx portlibs/switch tools/bin; do
    [ -e "$DEVKITPRO/$part" ] || missing+=("$part")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "console check: DEVKITPRO=$DEVKITPRO lacks ${missing[*]}: install switch-dev and switch-sdl2," \
        "or unset DEVKITPRO to skip the console checks" >&2
    exit 1
fi

echo "== console build, with warnings as errors, and its package as the console's loader reads it"
cmake --preset console -DCHIP8_WERROR=ON
cmake --build --preset console
cmake --build --preset console --target check_package

echo "== console layer: compiled by the toolchain, its tests on AArch64 under qemu"
bash scripts/install-deps.sh cross
cmake --build --preset console --target console_standins
cmake --preset cross-aarch64 -B build/console-tests -DCHIP8_CONSOLE_BUILD="$PWD/build/console"
cmake --build build/console-tests --target console_layer_tests
ctest --test-dir build/console-tests -L console --output-on-failure --no-tests=error
