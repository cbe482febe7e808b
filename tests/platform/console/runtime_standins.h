// What the console layer's tests set and read of the stand-ins for the console runtime. The stand-ins
// are compiled against the runtime's headers and newlib's, the tests against the host's C library, so
// only plain fixed-width types cross between them.
#pragma once

#include <cstdint>

namespace standins {

enum class Call : std::uint8_t {
    LoopCheck,
    PadConfigureInput,
    PadInitialize,
    PadUpdate,
    TouchScreenInitialize,
    TouchScreenRead,
    ConsoleUpdate,
    ConsoleExit,
    SocketInitialize,
    NxlinkConnect,
    SocketExit,
    SetHint,
};

inline constexpr int kMaxCalls = 256;

struct Runtime {
    // What the runtime answers, set by a test.
    std::uint64_t padButtons = 0; // held from the next padUpdate on, in the runtime's numbering
    bool touched = false;         // from the next touch screen read on
    bool exitRequested = false;   // received by the next loop check alone
    std::uint32_t socketResult = 0;
    std::int32_t nxlinkResult = 3; // a socket
    // What the layer asked for, in order.
    Call calls[kMaxCalls] = {};
    int callCount = 0;
    std::uint32_t padPlayers = 0;
    std::uint32_t padStyles = 0;
    std::uint64_t padIds = 0;
    bool nxlinkStdout = false;
    bool nxlinkStderr = false;
    const char* hintName = nullptr;
    const char* hintValue = nullptr;
    const char* stdoutAtConsoleExit = nullptr;
    const char* stderrAtConsoleExit = nullptr;
};

Runtime& runtime();

// The address of the computer that started the program with nxlink; 0, as at the start, for the
// homebrew menu.
void setNxlinkHost(std::uint32_t address);

// The device that a standard stream (1 output, 2 error) writes to: "console" at the start, or "null".
const char* streamDevice(int stream);

// The runtime's values for the pad's set-up: the standard controller styles, and player 1 with the
// handheld controls.
extern const std::uint32_t kStandardStyles;
extern const std::uint64_t kPlayerOneAndHandheld;

} // namespace standins
