# What every file of the build is compiled with, whoever wrote it: without exceptions and RTTI where
# asked, and the sanitizers, which must see the whole program.
if(CHIP8_NO_EXCEPTIONS)
    add_compile_options(-fno-exceptions -fno-rtti)
endif()

if(CHIP8_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
