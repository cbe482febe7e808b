// Stand-ins for the console runtime's functions that the console layer calls. Each is defined under the
// runtime's own declaration, with C linkage, so that a change of signature in the runtime fails to
// compile here.
#include "platform/console/runtime_standins.h"

#include "platform/console/null_device.h"

#include <SDL_hints.h>
#include <netinet/in.h>
#include <switch.h>
#include <sys/iosupport.h>

namespace {

// The one state shared by everything here: a test sets the answers in it through runtime(), and
// the C functions below read them and write back what they were asked. The call list is never
// cleared, so it grows for the life of the process.
standins::Runtime g_runtime;

void record(standins::Call call) {
    // Calls past kMaxCalls are dropped, so the count stays a valid end for the array.
    if (g_runtime.callCount < standins::kMaxCalls) {
        g_runtime.calls[g_runtime.callCount++] = call;
    }
}

devoptab_t device(const char* name) {
    devoptab_t made{};
    made.name = name;
    return made;
}

const devoptab_t g_console = device("console");

} // namespace

namespace standins {

Runtime& runtime() {
    return g_runtime;
}

void setNxlinkHost(std::uint32_t address) {
    __nxlink_host.s_addr = address;
}

const char* streamDevice(int stream) {
    // Looked up at each call, so it shows a device put in the list since. Entry 0 is null, so only
    // 1 and 2 may be asked for.
    return devoptab_list[stream]->name;
}

const std::uint32_t kStandardStyles = HidNpadStyleSet_NpadStandard;
const std::uint64_t kPlayerOneAndHandheld = (1ull << HidNpadIdType_No1) | (1ull << HidNpadIdType_Handheld);

} // namespace standins

const devoptab_t dotab_stdnull = device("null");
// Both standard streams on the console's device, so that a test sees each of them sent elsewhere.
const devoptab_t* devoptab_list[STD_MAX] = {nullptr, &g_console, &g_console};
struct in_addr __nxlink_host;

extern "C" {

bool appletMainLoop(void) {
    record(standins::Call::LoopCheck);
    // The request is used up by one check: with it set, this returns false once and then true
    // again, so a caller that must stay ended has to remember the false itself.
    const bool exit = g_runtime.exitRequested;
    g_runtime.exitRequested = false;
    return !exit;
}

void padConfigureInput(u32 max_players, u32 style_set) {
    record(standins::Call::PadConfigureInput);
    g_runtime.padPlayers = max_players;
    g_runtime.padStyles = style_set;
}

void padInitializeWithMask(PadState* pad, u64 mask) {
    record(standins::Call::PadInitialize);
    g_runtime.padIds = mask;
    *pad = PadState{};
}

void padUpdate(PadState* pad) {
    record(standins::Call::PadUpdate);
    // The old buttons are saved before the new ones replace them: a button held over two updates
    // is in buttons_cur alone after the first and in both after the second.
    pad->buttons_old = pad->buttons_cur;
    pad->buttons_cur = g_runtime.padButtons;
}

void hidInitializeTouchScreen(void) {
    record(standins::Call::TouchScreenInitialize);
}

size_t hidGetTouchScreenStates(HidTouchScreenState* states, size_t count) {
    record(standins::Call::TouchScreenRead);
    if (count == 0) {
        return 0;
    }
    states[0] = HidTouchScreenState{};
    // One state is returned even without a touch; the finger shows only in its count.
    states[0].count = g_runtime.touched ? 1 : 0;
    return 1;
}

void consoleUpdate(PrintConsole*) {
    record(standins::Call::ConsoleUpdate);
}

void consoleExit(PrintConsole*) {
    record(standins::Call::ConsoleExit);
    // Names are noted at this moment, because the streams may be sent elsewhere afterwards.
    g_runtime.stdoutAtConsoleExit = devoptab_list[STD_OUT]->name;
    g_runtime.stderrAtConsoleExit = devoptab_list[STD_ERR]->name;
}

Result socketInitialize(const SocketInitConfig*) {
    record(standins::Call::SocketInitialize);
    return g_runtime.socketResult;
}

void socketExit(void) {
    record(standins::Call::SocketExit);
}

int nxlinkConnectToHost(bool redirStdout, bool redirStderr) {
    record(standins::Call::NxlinkConnect);
    g_runtime.nxlinkStdout = redirStdout;
    g_runtime.nxlinkStderr = redirStderr;
    return g_runtime.nxlinkResult;
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    record(standins::Call::SetHint);
    // Only the pointers are kept, so the strings must outlive the test's reading of them.
    g_runtime.hintName = name;
    g_runtime.hintValue = value;
    return SDL_TRUE;
}

} // extern "C"
