# 64-bit ARM Linux with Debian's cross compiler, tuned for the console's CPU (a Cortex-A57 with the CRC
# and crypto extensions). The target's libraries are Debian's arm64 packages, installed beside the
# host's through multiarch, so CMake finds them under /usr with this target's library folder.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv8-a+crc+crypto -mtune=cortex-a57")
set(CMAKE_CXX_FLAGS_INIT "-march=armv8-a+crc+crypto -mtune=cortex-a57")

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests, their discovery and the build's own steps run through user-mode emulation, named here so that
# no binfmt registration is needed; -L gives it the cross toolchain's loader and C library.
find_program(CHIP8_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CHIP8_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
