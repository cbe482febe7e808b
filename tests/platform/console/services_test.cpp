// The console layer on stand-ins for the console runtime. Each test runs in a process of its own
// (tests/platform/console/CMakeLists.txt): the layer keeps its state for the whole run of the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/api/runtime.h"
#include "platform/console/runtime_standins.h"

namespace {

using standins::Call;
using standins::runtime;

std::vector<Call> callsFrom(int first) {
    return {runtime().calls + first, runtime().calls + runtime().callCount};
}

const char* nameOf(Call call) {
    switch (call) {
    case Call::LoopCheck: return "LoopCheck";
    case Call::PadConfigureInput: return "PadConfigureInput";
    case Call::PadInitialize: return "PadInitialize";
    case Call::PadUpdate: return "PadUpdate";
    case Call::TouchScreenInitialize: return "TouchScreenInitialize";
    case Call::TouchScreenRead: return "TouchScreenRead";
    case Call::ConsoleUpdate: return "ConsoleUpdate";
    case Call::ConsoleExit: return "ConsoleExit";
    case Call::SocketInitialize: return "SocketInitialize";
    case Call::NxlinkConnect: return "NxlinkConnect";
    case Call::SocketExit: return "SocketExit";
    case Call::SetHint: return "SetHint";
    }
    return "?";
}

std::string namesOf(const std::vector<Call>& calls) {
    std::string names;
    for (Call call : calls) {
        names += names.empty() ? "" : " ";
        names += nameOf(call);
    }
    return names;
}

// The runtime's button bits above 23, which the front end does not share.
constexpr std::uint64_t kLeftSL = 1ull << 24;
constexpr std::uint64_t kLeftSR = 1ull << 25;
constexpr std::uint64_t kRightSL = 1ull << 26;
constexpr std::uint64_t kRightSR = 1ull << 27;
constexpr std::uint64_t kBallButton = 1ull << 28;

struct ButtonCase {
    const char* name;
    std::uint64_t pad; // in the runtime's numbering
    std::uint64_t buttons;
};

const ButtonCase kButtonCases[] = {
    {"bits_0_to_23", 0xFFFFFF, 0xFFFFFF},
    {"left_sl", kLeftSL, KEY_SL},
    {"right_sl", kRightSL, KEY_SL},
    {"left_sr", kLeftSR, KEY_SR},
    {"right_sr", kRightSR, KEY_SR},
    {"both_sides_of_both", kLeftSL | kLeftSR | kRightSL | kRightSR, KEY_SL | KEY_SR},
    {"bit_28_and_above", ~0ull << 28, 0},
    {"a_with_the_ball_button", KEY_A | kBallButton, KEY_A},
};

class ConsoleButtons : public testing::TestWithParam<ButtonCase> {};

TEST_P(ConsoleButtons, BecomeTheFrontEndsBits) {
    runtime().padButtons = GetParam().pad;
    hidScanInput();
    EXPECT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), GetParam().buttons);
    EXPECT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), GetParam().buttons);
}

// The case's name, which CTest's name takes in place of the case's number.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pad, ConsoleButtons, testing::ValuesIn(kButtonCases));

TEST(ConsoleButtonsAlone, EachOfBits0To23PassesStraightThrough) {
    for (int bit = 0; bit < 24; ++bit) {
        runtime().padButtons = 1ull << bit;
        hidScanInput();
        EXPECT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), 1ull << bit) << "bit " << bit;
        EXPECT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), 1ull << bit) << "bit " << bit;
    }
}

struct Scan {
    std::uint64_t pad;
    bool touched;
    std::uint64_t held;
    std::uint64_t down;
};

// A touch, like a button, is newly down only at the first scan that finds it.
TEST(ConsoleScans, TouchAndButtonsAreNewlyDownAtTheirFirstScanAlone) {
    const Scan scans[] = {
        {0, false, 0, 0},
        {KEY_A, true, KEY_A | KEY_TOUCH, KEY_A | KEY_TOUCH},
        {KEY_A, true, KEY_A | KEY_TOUCH, 0},
        {KEY_A | KEY_B, false, KEY_A | KEY_B, KEY_B},
        {0, true, KEY_TOUCH, KEY_TOUCH},
        {0, true, KEY_TOUCH, 0},
    };
    int index = 0;
    for (const Scan& scan : scans) {
        runtime().padButtons = scan.pad;
        runtime().touched = scan.touched;
        hidScanInput();
        EXPECT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), scan.held) << "scan " << index;
        EXPECT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), scan.down) << "scan " << index;
        ++index;
    }
}

TEST(ConsoleScans, ConfigureThePadOnceAtTheFirstScan) {
    for (int scan = 0; scan < 3; ++scan) {
        hidScanInput();
    }
    EXPECT_EQ(namesOf(callsFrom(0)),
              "PadConfigureInput PadInitialize TouchScreenInitialize "
              "PadUpdate TouchScreenRead PadUpdate TouchScreenRead PadUpdate TouchScreenRead");
    EXPECT_EQ(runtime().padPlayers, 1U);
    EXPECT_EQ(runtime().padStyles, standins::kStandardStyles);
    EXPECT_EQ(runtime().padIds, standins::kPlayerOneAndHandheld);
}

TEST(ConsoleLoopCheck, StaysFalseOnceFalse) {
    EXPECT_TRUE(appletMainLoop());
    EXPECT_TRUE(appletMainLoop());
    runtime().exitRequested = true;
    for (int check = 0; check < 3; ++check) {
        EXPECT_FALSE(appletMainLoop()) << "check " << check;
    }
}

TEST(ConsoleFrames, ASwapShowsTheConsole) {
    gfxFlushBuffers();
    gfxSwapBuffers();
    gfxWaitForVsync();
    EXPECT_EQ(namesOf(callsFrom(0)), "ConsoleUpdate");
}

struct CloseCase {
    const char* name;
    std::uint32_t nxlinkHost;
    std::uint32_t socketResult;
    std::int32_t nxlinkResult;
    const char* closing; // the runtime's calls in gfxExit
    const char* atExit;  // and when the program ends
    bool toComputer;     // both standard streams asked of nxlink for the computer, or neither
};

const CloseCase kCloseCases[] = {
    {"from_the_homebrew_menu", 0, 0, 3, "ConsoleExit SetHint", "", false},
    {"from_nxlink", 0x0100007F, 0, 3, "ConsoleExit SocketInitialize NxlinkConnect SetHint", "SocketExit",
     true},
    {"from_nxlink_without_sockets", 0x0100007F, 0x1234, 3, "ConsoleExit SocketInitialize SetHint", "", false},
    {"from_nxlink_without_a_connection", 0x0100007F, 0, -1,
     "ConsoleExit SocketInitialize NxlinkConnect SocketExit SetHint", "", true},
};

class ConsoleClose : public testing::TestWithParam<CloseCase> {};

// What the program's end still does is checked as this test's process ends (no child process: fork
// hangs under the emulation); a failure there ends the process with status 1.
const CloseCase* g_closing = nullptr;
int g_callsBeforeExit = 0;

void checkCallsAtExit() {
    const std::string made = namesOf(callsFrom(g_callsBeforeExit));
    if (made != g_closing->atExit) {
        std::fprintf(stderr, "%s at exit: expected \"%s\", the layer made \"%s\"\n", g_closing->name,
                     g_closing->atExit, made.c_str());
        std::_Exit(1);
    }
}

// The console closes while both standard streams still go to it; then they go elsewhere, and every
// present waits for the display.
TEST_P(ConsoleClose, SendsTheStreamsElsewhereAndSetsTheVsyncHint) {
    const CloseCase& c = GetParam();
    standins::setNxlinkHost(c.nxlinkHost);
    runtime().socketResult = c.socketResult;
    runtime().nxlinkResult = c.nxlinkResult;
    g_closing = &c;
    std::atexit(checkCallsAtExit); // so it runs after whatever gfxExit leaves for the end

    gfxExit();
    g_callsBeforeExit = runtime().callCount;
    EXPECT_EQ(namesOf(callsFrom(0)), c.closing);
    EXPECT_STREQ(runtime().stdoutAtConsoleExit, "console");
    EXPECT_STREQ(runtime().stderrAtConsoleExit, "console");
    EXPECT_STREQ(standins::streamDevice(1), "null");
    EXPECT_STREQ(standins::streamDevice(2), "null");
    EXPECT_STREQ(runtime().hintName, "SDL_RENDER_VSYNC");
    EXPECT_STREQ(runtime().hintValue, "1");
    EXPECT_EQ(runtime().nxlinkStdout, c.toComputer) << "standard output asked for the computer";
    EXPECT_EQ(runtime().nxlinkStderr, c.toComputer) << "standard error asked for the computer";
}

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Started, ConsoleClose, testing::ValuesIn(kCloseCases));

} // namespace
