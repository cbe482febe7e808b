// Compiled, never run: the check is that this file compiles. It declares the runtime's own services as
// the console runtime declares them, with C linkage. Were the shared header to give them C++ linkage,
// these declarations would conflict with it and the build would stop; on the console the front end
// would call mangled names that the runtime does not define.
#include "platform/api/runtime.h"

extern "C" {
bool appletMainLoop(void);
PrintConsole* consoleInit(PrintConsole* console);
void consoleClear(void);
}
