// The runtime's own services as the console runtime declares them, with C linkage. Were the shared
// header to give them C++ linkage, this file would not compile, and on the console the front end would
// call mangled names that the runtime does not define.
#include "runtime.h"

#include <gtest/gtest.h>

extern "C" {
bool appletMainLoop(void);
PrintConsole* consoleInit(PrintConsole* console);
void consoleClear(void);
}

namespace {

// The desktop layer defines them under those same declarations.
TEST(Linkage, RuntimeServicesHaveTheRuntimesCLinkage) {
    bool (*loopCheck)(void) = appletMainLoop;
    PrintConsole* (*init)(PrintConsole*) = consoleInit;
    void (*clear)(void) = consoleClear;
    EXPECT_NE(loopCheck, nullptr);
    EXPECT_NE(init, nullptr);
    EXPECT_NE(clear, nullptr);
}

} // namespace
