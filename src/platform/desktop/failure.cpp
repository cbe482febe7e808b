/*
 * Prints one failure line, then flushes every stdio stream, which _Exit need not do.
 */
#include "platform/desktop/failure.h"

#include "common/visible.h"

#include <cstdio>
#include <cstdlib>

void failRun(int status, const std::string& line) {
    std::fprintf(stderr, "chip8: %s\n", visible(line).c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}
