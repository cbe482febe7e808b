# Project-wide compiler settings: warnings (as errors where asked), exceptions and RTTI, and the
# sanitizers. scripts/console-check.sh reads the warnings from here with cmake -P.
set(CHIP8_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2 -Wimplicit-fallthrough
                   -Wnon-virtual-dtor)
if(CMAKE_SCRIPT_MODE_FILE)
    return()
endif()

add_compile_options(${CHIP8_WARNINGS})
if(CHIP8_WERROR)
    add_compile_options(-Werror)
endif()

if(CHIP8_NO_EXCEPTIONS)
    add_compile_options(-fno-exceptions -fno-rtti)
endif()

if(CHIP8_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
