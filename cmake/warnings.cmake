# Project-wide compiler settings: warnings (as errors where asked), exceptions and RTTI, and the
# sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2 -Wimplicit-fallthrough
                    -Wnon-virtual-dtor)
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
