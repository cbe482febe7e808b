# What the console build adds to every file it compiles and to its link; the console layer's tests link
# with the same options (tests/platform/console/).

# newlib, the console's C library, shows POSIX names only when a feature-test macro asks for them: the
# toolchain's compiler predefines none, and GNU extensions are off. O_CLOEXEC and strnlen are POSIX.1-2008.
set(CHIP8_CONSOLE_DEFINITIONS _POSIX_C_SOURCE=200809L)

# The runtime's loop check is called through the console layer's own, which stays false once false.
set(CHIP8_CONSOLE_LINK_OPTIONS -Wl,--wrap=appletMainLoop)
