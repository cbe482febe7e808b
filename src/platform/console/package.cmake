# The console's package of the program: the title's metadata and icon, and the .nro that the homebrew
# menu starts, written beside the executable.
set(CHIP8_TITLE "chip8")
set(CHIP8_AUTHOR "the chip8 developers")
set(CHIP8_ICON ${CMAKE_CURRENT_LIST_DIR}/icon.jpg)
set(CHIP8_NACP ${CMAKE_CURRENT_BINARY_DIR}/chip8.nacp)
nx_generate_nacp(OUTPUT ${CHIP8_NACP} NAME "${CHIP8_TITLE}" AUTHOR "${CHIP8_AUTHOR}" VERSION ${PROJECT_VERSION})
# The target that makes the package is the toolchain's to name: it is the one nx_create_nro adds.
get_directory_property(targets_before BUILDSYSTEM_TARGETS)
nx_create_nro(chip8 NACP ${CHIP8_NACP} ICON ${CHIP8_ICON})
get_directory_property(package_targets BUILDSYSTEM_TARGETS)
list(REMOVE_ITEM package_targets ${targets_before})

# The package read back as the console's loader reads it, against the title above, the committed icon
# and the executable it was made from; after the build: cmake --build --preset console --target
# check_package.
add_custom_target(check_package
    COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/package-check.py --nro ${CMAKE_CURRENT_BINARY_DIR}/chip8.nro
            --elf $<TARGET_FILE:chip8> --icon ${CHIP8_ICON}
            --name ${CHIP8_TITLE} --author ${CHIP8_AUTHOR} --version ${PROJECT_VERSION}
    VERBATIM)
# The package made afresh first, so that the check never reads one older than the executable.
add_dependencies(check_package ${package_targets})
