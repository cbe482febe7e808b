#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine (as root): installs what it needs, then checks the
# formatting, builds and tests the development build, checks the desktop layer's layering and the
# console icon, builds and tests the sanitizer build, runs the fuzzer for a minute from the committed
# seeds, smoke-runs the benchmarks, and runs scripts/run.sh headless. Last, the cross build for the
# console's CPU and its tests under emulation, and the console build against the console toolchain's
# own headers where they are beside the checkout. Works in a git checkout and in a copy of the tree
# that is not one.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

echo "== formatting"
# The committed sources in a checkout; every source in a copy of the tree that is not one.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
else
    find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror

echo "== the hosted CI's workflows"
bash scripts/check-workflows.sh

echo "== development build"
cmake --preset dev
cmake --build --preset dev
ctest --preset dev

echo "== the desktop layer's units form layers, with no circle"
/usr/bin/python3 scripts/include-graph.py src/platform/desktop \
    --objects build/dev/src/platform/desktop/CMakeFiles/platform.dir --dot build/dev/desktop-layer.dot

echo "== the console package's icon is the one its source draws"
/usr/bin/python3 scripts/make-icon.py src/platform/console/icon.txt build/dev/icon.jpg
cmp build/dev/icon.jpg src/platform/console/icon.jpg

echo "== sanitizer build"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== benchmarks (smoke run)"
cmake --preset release
# The link-time optimiser's warnings are not the compiler's, so -Werror does not stop the build on them.
cmake --build --preset release 2>&1 | tee build/release/build.log
if grep -i -E 'warning|note:' build/release/build.log; then
    echo "the release build printed warnings" >&2
    exit 1
fi
for b in build/release/bench/*_bench; do
    "$b" --benchmark_min_time=0.01
done

echo "== run.sh: with no display, a folder of ROMs runs headless and leaves its captures"
wrote=$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh build/dev/card/switch/roms/chip8 | tail -n 1)
echo "$wrote"
[ "$wrote" = "Wrote: picker-0.png picker-1.png rom-0.png rom-1.png " ]

echo "== run.sh: a ROM that does not load is named with the program's line, and the demo fails"
roms=$(mktemp -d)
cp build/dev/card/switch/roms/chip8/keypad.ch8 "$roms/"
head -c 5000 /dev/zero >"$roms/big.ch8"
status=0
said=$(env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh "$roms" 2>&1 >/dev/null) || status=$?
rm -rf "$roms"
echo "$said"
[ "$status" -eq 1 ]
[ "$said" = "run.sh: big.ch8 did not load: Error: Rom too large" ]

echo "== cross build for the console's CPU"
bash scripts/cross-check.sh

echo "== the console build, its package and its layer's tests, with the console toolchain that DEVKITPRO names"
bash scripts/console-check.sh
