# The compiler warnings every target of the project is built with, as errors where CHIP8_WERROR asks:
# an interface target that each of the project's targets links, so that the warnings reach its own
# sources and nothing else (not GoogleTest's, not a toolchain's).
add_library(chip8_warnings INTERFACE)
target_compile_options(chip8_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wnon-virtual-dtor
    -Wconversion -Wsign-conversion
    $<$<BOOL:${CHIP8_WERROR}>:-Werror>)
