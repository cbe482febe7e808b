#!/usr/bin/env bash
# The console build against the console toolchain's own public headers, pinned beside the checkout in
# ../shared/console-sdk (on a Debian 12 machine, as root). Debian's AArch64 cross compiler stands in for
# the toolchain's: without glibc's headers and Linux's predefined macros, it sees libstdc++ configured
# for newlib and plain newlib under the toolchain C library's own headers, both unpacked from Debian's
# packages, not installed. It compiles every file of the console build there, syntax only, with the
# toolchain's flags, the console build's definitions and the project's warnings as errors; compiles the
# front end and main.cpp again with <switch.h> after them, so that a declaration of one of the
# runtime's names with another linkage or type than the runtime's fails; then builds the console
# layer's tests with stand-ins for the runtime and runs them on AArch64 under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sdk=$root/../shared/console-sdk

if [ ! -d "$sdk/libnx-include" ]; then
    echo "== console check skipped: no console toolchain headers in ../shared/console-sdk"
    exit 0
fi

bash scripts/install-deps.sh cross

out=$root/build/console-check
libc=$out/libc
if [ ! -f "$libc/unpacked" ]; then
    rm -rf "$libc"
    mkdir -p "$libc/debs"
    download() {
        (cd "$libc/debs" && apt-get download -qq -o APT::Sandbox::User=root libstdc++-arm-none-eabi-dev libnewlib-dev)
    }
    download || { apt-get update -qq -o DPkg::Lock::Timeout=300 && download; }
    for deb in "$libc"/debs/*.deb; do
        dpkg -x "$deb" "$libc/root"
    done
    touch "$libc/unpacked"
fi
newlib=$libc/root/usr/include/newlib
cxx_headers=$(echo "$newlib"/c++/*)

# The items of a list that one of the project's CMake files sets.
cmake_list() {
    printf 'include("%s")\nforeach(item IN LISTS %s)\n  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${item}")\nendforeach()\n' \
        "$root/$1" "$2" >"$out/list.cmake"
    cmake -P "$out/list.cmake"
}
# The toolchain's own flags, from its pinned CMake file; -mtp=soft is an option of its GCC alone.
toolchain_flags() {
    sed -n "s/^set($1 *\"\\(.*\\)\")\$/\\1/p" "$sdk/cmake/cmake_switch_NintendoSwitch.cmake" | sed 's/-mtp=soft//'
}
mapfile -t warnings < <(cmake_list cmake/warnings.cmake CHIP8_WARNINGS)
mapfile -t definitions < <(cmake_list src/platform/console/flags.cmake CHIP8_CONSOLE_DEFINITIONS)
mapfile -t link_options < <(cmake_list src/platform/console/flags.cmake CHIP8_CONSOLE_LINK_OPTIONS)
read -ra arch_flags <<<"$(toolchain_flags NX_ARCH_SETTINGS)"
read -ra common_flags <<<"$(toolchain_flags NX_COMMON_FLAGS)"
if [ ${#arch_flags[@]} -eq 0 ] || [ ${#common_flags[@]} -eq 0 ]; then
    echo "console check: no NX_ARCH_SETTINGS or NX_COMMON_FLAGS in the toolchain's NintendoSwitch.cmake" >&2
    exit 1
fi

# The headers in the toolchain's order: C++, the compiler's own, the runtime's and its SDL port's
# before the C library's, the toolchain C library's own headers over plain newlib's.
console=(
    aarch64-linux-gnu-g++ -nostdinc -nostdinc++
    -isystem "$cxx_headers" -isystem "$cxx_headers/arm-none-eabi" -isystem "$cxx_headers/backward"
    -isystem "$(aarch64-linux-gnu-g++ -print-file-name=include)"
    -isystem "$sdk/libnx-include" -isystem "$sdk/sdl2-include"
    -isystem "$sdk/newlib-include" -isystem "$newlib"
    -U_GNU_SOURCE -U__linux__ -U__linux -U__gnu_linux__ -Ulinux -U__unix__ -U__unix -Uunix
    -D__DEVKITA64__ -D__DEVKITPRO__ "${arch_flags[@]}" "${common_flags[@]}" -fPIE
    -std=c++20 "${warnings[@]}" -Werror "${definitions[@]/#/-D}"
)
# Every folder of the program's own headers but the desktop layer's.
mapfile -t includes < <(find src -name '*.h' -not -path 'src/platform/desktop/*' -printf "-I$root/%h\n" | sort -u)
console+=("${includes[@]}")

echo "== console build: every file, syntax only, against the toolchain's headers"
mapfile -t sources < <(ls src/platform/console/*.cpp src/core/*.cpp src/frontend/*.cpp src/main.cpp)
failed=0
for f in "${sources[@]}"; do
    echo "$f"
    "${console[@]}" -fsyntax-only "$f" || failed=1
done
for f in src/frontend/*.cpp src/main.cpp; do
    echo "$f, then <switch.h>"
    printf '#include "%s"\n#include <switch.h>\n' "$root/$f" | "${console[@]}" -fsyntax-only -x c++ - || failed=1
done
[ $failed -eq 0 ] || { echo "console check failed" >&2; exit 1; }

echo "== console layer: its tests on AArch64 under qemu"
tests=tests/platform/console
"${console[@]}" -O2 -c src/platform/console/services.cpp -o "$out/services.o"
"${console[@]}" -O2 -I"$root/$tests" -c $tests/runtime_standins.cpp -o "$out/runtime_standins.o"
aarch64-linux-gnu-g++ "${arch_flags[@]}" -std=c++20 "${warnings[@]}" -Werror -O2 \
    "${includes[@]}" -I$tests -c $tests/services_test.cpp -o "$out/services_test.o"
aarch64-linux-gnu-g++ "$out/services_test.o" "$out/services.o" "$out/runtime_standins.o" "${link_options[@]}" \
    -lgtest -lgtest_main -pthread -o "$out/services_test"
# Each test in a process of its own, as the layer keeps its state for the whole run of the program.
emulated=(qemu-aarch64-static -L /usr/aarch64-linux-gnu "$out/services_test")
mapfile -t cases < <("${emulated[@]}" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
for c in "${cases[@]}"; do
    if ! output=$("${emulated[@]}" --gtest_filter="$c" 2>&1); then
        echo "$output"
        echo "FAILED: $c"
        failed=1
    fi
done
[ $failed -eq 0 ] || { echo "console check failed" >&2; exit 1; }
echo "${#cases[@]} tests passed"
