#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine (as root): installs what it needs, then checks the
# formatting, builds and tests the development build, the sanitizer build, runs the fuzzer for a
# minute from the committed seeds, and smoke-runs the benchmarks. Last, the cross build for the console's
# CPU and its tests under emulation.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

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
cmake --build --preset release
for b in build/release/bench/*_bench; do
    "$b" --benchmark_min_time=0.01
done

echo "== cross build for the console's CPU"
bash scripts/cross-check.sh
