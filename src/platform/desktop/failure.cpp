#include "platform/desktop/failure.h"

#include "common/program_name.h"
#include "common/visible.h"

#include <cstdio>
#include <cstdlib>

void sayLine(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, visible(line).c_str());
}

void failRun(int status, const std::string& line) {
    sayLine(line);
    std::fflush(nullptr);
    std::_Exit(status);
}
