# The console's package of the program: the title's metadata and icon, and the .nro that the homebrew
# menu starts, written beside the executable.
set(CHIP8_NACP ${CMAKE_CURRENT_BINARY_DIR}/chip8.nacp)
nx_generate_nacp(OUTPUT ${CHIP8_NACP} NAME "chip8" AUTHOR "the chip8 developers" VERSION ${PROJECT_VERSION})
nx_create_nro(chip8 NACP ${CHIP8_NACP} ICON ${CMAKE_CURRENT_LIST_DIR}/icon.jpg)
