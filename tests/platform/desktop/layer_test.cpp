// The desktop layer through the console runtime's calls, on SDL's dummy video driver.
#include "platform/api/runtime.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/controller.h"
#include "platform/desktop/script.h"
#include "platform/desktop/testing.h"
#include "platform/desktop/windows.h"
#include "support/child_process.h"
#include "support/picture.h"
#include "support/program_window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every button of the controls table that has a keyboard key; the stick clicks, SL, SR and the touch
// screen have none.
constexpr std::uint64_t kButtonsWithAKey =
    KEY_DUP | KEY_DDOWN | KEY_DLEFT | KEY_DRIGHT | KEY_A | KEY_B | KEY_X | KEY_Y | KEY_L | KEY_R | KEY_ZL |
    KEY_ZR | KEY_LSTICK_UP | KEY_LSTICK_DOWN | KEY_LSTICK_LEFT | KEY_LSTICK_RIGHT | KEY_RSTICK_UP |
    KEY_RSTICK_DOWN | KEY_RSTICK_LEFT | KEY_RSTICK_RIGHT | KEY_PLUS | KEY_MINUS;

// The keyboard's map as properties, not as a copy of the layer's table: each key alone holds one button
// at most, each of those buttons has exactly one key, the keys that act on the program itself hold
// none, and all keys at once hold no more than their buttons. That the keys are bound by their place
// under any layout, the program's test on an X server shows.
TEST(KeyMap, EveryButtonHasExactlyOneKey) {
    std::uint8_t state[SDL_NUM_SCANCODES] = {};
    std::map<std::uint64_t, std::vector<std::string>> keysOf;
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
        state[key] = 1;
        const std::uint64_t held = keyboardButtons(state);
        state[key] = 0;
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(key));
        EXPECT_LE(std::popcount(held), 1) << name;
        EXPECT_EQ(held & ~kButtonsWithAKey, 0U) << name << " holds a button that has no key in the table";
        if (held != 0) {
            keysOf[held].push_back(name);
        }
    }
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if ((kButtonsWithAKey & bit) != 0) {
            EXPECT_EQ(keysOf[bit].size(), 1U)
                << "button 0x" << std::hex << bit << " is held by " << testing::PrintToString(keysOf[bit]);
        }
    }
    for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F11}) {
        state[key] = 1;
        EXPECT_EQ(keyboardButtons(state), 0U) << SDL_GetScancodeName(key);
        state[key] = 0;
    }
    std::fill(std::begin(state), std::end(state), 1);
    EXPECT_EQ(keyboardButtons(state), kButtonsWithAKey);
}

// A controller plugged in while the layer runs: buttons by their place on the pad, sticks past the
// dead zone, triggers.
TEST(Controller, HotPluggedPadJoinsTheKeyboard) {
    desktopUseVirtualClock(true);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); // the dummy driver's window has no focus
    gfxInitDefault();
    gfxWaitForVsync(); // the end of the first frame, which starts the controllers
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); // triggers at rest
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);

    const auto heldAfter = [](auto change) {
        change();
        gfxWaitForVsync();
        hidScanInput();
        return hidKeysHeld(CONTROLLER_P1_AUTO);
    };
    EXPECT_EQ(heldAfter([] {}), 0U);
    const struct {
        SDL_GameControllerButton button;
        std::uint64_t bit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_B, KEY_A},
        {SDL_CONTROLLER_BUTTON_A, KEY_B},
        {SDL_CONTROLLER_BUTTON_Y, KEY_X},
        {SDL_CONTROLLER_BUTTON_X, KEY_Y},
        {SDL_CONTROLLER_BUTTON_START, KEY_PLUS},
        {SDL_CONTROLLER_BUTTON_BACK, KEY_MINUS},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DDOWN},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KEY_L},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, KEY_RSTICK},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(heldAfter([&] { SDL_JoystickSetVirtualButton(pad, b.button, 1); }), b.bit) << b.button;
        SDL_JoystickSetVirtualButton(pad, b.button, 0);
    }
    const struct {
        SDL_GameControllerAxis axis;
        Sint16 value;
        std::uint64_t bits;
    } axes[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -20000, KEY_LSTICK_LEFT},
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, KEY_LSTICK_DOWN},
        {SDL_CONTROLLER_AXIS_RIGHTY, -20000, KEY_RSTICK_UP},
        {SDL_CONTROLLER_AXIS_RIGHTX, 7000, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, KEY_ZR},
    };
    for (const auto& a : axes) {
        EXPECT_EQ(heldAfter([&] { SDL_JoystickSetVirtualAxis(pad, a.axis, a.value); }), a.bits) << a.axis;
        SDL_JoystickSetVirtualAxis(pad, a.axis, a.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? -32768 : 0);
    }
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    EXPECT_EQ(heldAfter([] {}), 0U) << "an unplugged pad holds nothing";
    gfxExit();
}

// Scans a millisecond apart on the virtual clock take a fresh snapshot; those in between repeat it
// with nothing newly pressed. A is held from frame 1 (16.67 ms) on.
TEST(Scans, NewlyPressedOnlyAtTheFirstSnapshotThatHoldsIt) {
    desktopUseVirtualClock(true);
    ASSERT_TRUE(desktopSetInputScript("0\n1 A\n3 A B\n5 B\n"));
    std::int64_t seenAt = -1;
    int downs = 0;
    while (clockNow() < 20'000'000) {
        hidScanInput();
        if (hidKeysDown(CONTROLLER_P1_AUTO) != 0) {
            EXPECT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), KEY_A);
            ++downs;
        }
        if (seenAt < 0 && hidKeysHeld(CONTROLLER_P1_AUTO) == KEY_A) {
            seenAt = clockNow();
        }
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(seenAt, 17'010'000) << "the snapshot refreshed at 10 us, then every millisecond";

    const std::uint64_t expected[][2] = {{KEY_A, 0}, {KEY_A | KEY_B, KEY_B}, {KEY_A | KEY_B, 0}, {KEY_B, 0}};
    for (const auto& e : expected) {
        gfxWaitForVsync();
        hidScanInput();
        EXPECT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), e[0]) << frameAt(clockNow());
        EXPECT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), e[1]) << frameAt(clockNow());
    }
}

// Every scan on the virtual clock, the quiet ones between refreshes included, against the rule: the
// snapshot refreshes at the first scan and then at the first scan a millisecond or more after the last
// refresh, from the script's frame at that time; a button is newly pressed only at the refresh that
// first holds it. A wait for the display's refresh jumps the clock to the next frame.
TEST(Scans, EveryScanOnTheVirtualClockFollowsTheRefreshRule) {
    desktopUseVirtualClock(true);
    ASSERT_TRUE(desktopSetInputScript("0\n1 A\n2 A B\n3 B\n4\n"));
    const auto scripted = [](std::int64_t frame) {
        const std::uint64_t held[] = {0, KEY_A, KEY_A | KEY_B, KEY_B, 0};
        return held[std::min<std::int64_t>(frame, 4)];
    };
    std::int64_t now = 0;
    std::int64_t lastRefresh = 0;
    bool refreshed = false;
    std::uint64_t held = 0;
    bool waited = false;
    while (now < 80'000'000) {
        if (!waited && now >= 40'000'000) {
            gfxWaitForVsync(); // in the middle of frame 2
            now = frameStart(now * 60 / 1'000'000'000 + 1);
            waited = true;
        }
        now += 10'000;
        std::uint64_t down = 0;
        if (!refreshed || now - lastRefresh >= 1'000'000) {
            refreshed = true;
            lastRefresh = now;
            down = scripted(now * 60 / 1'000'000'000) & ~held;
            held = scripted(now * 60 / 1'000'000'000);
        }
        hidScanInput();
        ASSERT_EQ(clockNow(), now);
        ASSERT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), held) << now;
        ASSERT_EQ(hidKeysDown(CONTROLLER_P1_AUTO), down) << now;
    }
}

// The time this thread has run on a core: unlike the host's clock, it stands still while the thread
// waits for one, as it does on a loaded machine.
std::int64_t cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// On the real clock a tight loop of scans reads the host's clock only now and then, yet a change of
// the buttons still shows soon: about a millisecond of scanning late, bounded here by three frames (the
// virtual clock's test checks the millisecond exactly). Counted in the time the test ran, from the
// last look at the clock before the press: a loaded machine may keep it from a core for longer. A is
// held from frame 1 (16.67 ms) on.
TEST(Scans, RealClockStillRefreshesAboutEveryMillisecond) {
    desktopUseVirtualClock(false);
    ASSERT_TRUE(desktopSetInputScript("0\n1 A\n"));
    const std::int64_t pressedAt = frameStart(1);
    std::int64_t now = 0;
    std::int64_t ranBeforePress = cpuNs();
    while (hidKeysHeld(CONTROLLER_P1_AUTO) == 0 && now < 1'000'000'000) {
        for (int i = 0; i < 1000 && hidKeysHeld(CONTROLLER_P1_AUTO) == 0; ++i) {
            hidScanInput();
        }
        now = clockNow();
        if (now < pressedAt) {
            ranBeforePress = cpuNs();
        }
    }
    const std::int64_t ranSincePress = cpuNs() - ranBeforePress;
    EXPECT_EQ(hidKeysHeld(CONTROLLER_P1_AUTO), KEY_A);
    EXPECT_GE(now, pressedAt);
    EXPECT_LT(ranSincePress, 50'000'000) << "seen after " << ranSincePress / 1000 << " us of scanning";
}

std::int64_t g_firstFrame = 0;

// Start-up may take many frames' time (the display opened, the font drawn) between the first reading
// of the clock and the first frame shown; frames count from that frame, so a press scripted for the
// picker's first frames is still seen. A is held in frame 2 alone, where a full scan after its first
// millisecond must refresh the controls. A run in which the test ran for less than half a millisecond
// there, as on a loaded machine, tested nothing and is made again.
TEST(Scans, StartUpTimeCostsTheScriptNoFrames) {
    constexpr int kRuns = 10;
    constexpr int kTestedNothing = 3;
    for (int run = 0; run < kRuns; ++run) {
        const ChildRun outcome = runInChild([] {
            desktopUseVirtualClock(false);
            desktopSetInputScript("0\n2 A\n3\n");
            desktopSetFrameHook(
                [](std::int64_t frame) { g_firstFrame = g_firstFrame == 0 ? frame : g_firstFrame; });
            hidScanInput();
            usleep(300'000); // eighteen frames
            gfxWaitForVsync();
            if (g_firstFrame != 1) {
                std::fprintf(stderr, "the first frame shown is frame %lld\n",
                             static_cast<long long>(g_firstFrame));
                return 1;
            }
            gfxWaitForVsync(); // to the start of frame 2, as the picker's loop waits for each frame
            std::uint64_t seen = 0;
            std::int64_t ranInFrame2 = 0;
            std::int64_t now = clockNow();
            std::int64_t ran = cpuNs();
            while (frameAt(now) < 4) {
                hidScanInput();
                seen |= hidKeysHeld(CONTROLLER_P1_AUTO);
                const std::int64_t later = clockNow();
                const std::int64_t ranLater = cpuNs();
                if (now >= frameStart(2) + 1'000'000 && later < frameStart(3)) {
                    ranInFrame2 += ranLater - ran;
                }
                now = later;
                ran = ranLater;
            }
            if (ranInFrame2 < 500'000) {
                return kTestedNothing;
            }
            std::fprintf(stderr, "seen 0x%llx\n", static_cast<unsigned long long>(seen));
            return seen == KEY_A ? 0 : 2;
        });
        if (!outcome.exited || outcome.status != kTestedNothing) {
            EXPECT_TRUE(outcome.exited && outcome.status == 0) << outcome.err;
            return;
        }
    }
    FAIL() << "the test ran too little in frame 2 to see A, " << kRuns << " times";
}

TEST(InputScript, BadLinesAreNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 A\nx B\n", "line 2: \"x\" is not a frame number"},
        {"10 A\n10 B\n", "line 2: frame 10 does not come after the previous line's frame"},
        {"# comment\n\n10 A START\n", "line 3: unknown button \"START\""},
        {"-1 A\n", "line 1: \"-1\" is not a frame number"},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("5 A DUP # both\n  9 \n12 ZL QUIT\n", script, error)) << error;
    EXPECT_EQ(script.heldAt(4), 0U);
    EXPECT_EQ(script.heldAt(5), KEY_A | KEY_DUP);
    EXPECT_EQ(script.heldAt(9), 0U);
    EXPECT_EQ(script.heldAt(100), KEY_ZL);
    EXPECT_EQ(script.quitFrame, 12);
}

// The address space the process has mapped, in bytes.
std::int64_t mappedBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long long kib = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmSize: %lld kB", &kib) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kib * 1024;
}

// With half a megabyte of address space to spare, the settings' load takes what the script holds: a
// small script loads, and one too large for the room left is one line and status 2, never an abort.
TEST(InputScript, LowMemoryIsOneLineAndStatusTwo) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer maps its memory at its own pace";
#endif
#endif
    const TempFolder folder("low-memory");
    const struct {
        const char* name;
        std::size_t bytes;
        int status;
        const char* err;
    } cases[] = {
        {"a small script", 0, 0, ""},
        {"a script of 1 MiB", 1 << 20, 2, "chip8: not enough memory to load the automation settings\n"},
    };
    for (const auto& c : cases) {
        const fs::path script = folder / "input.txt";
        std::string text = "5 A\n6\n40 QUIT\n";
        text.resize(std::max(text.size(), c.bytes), '#');
        std::FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
        const ChildRun run = runInChild([&script] {
            setenv("CHIP8_INPUT_SCRIPT", script.c_str(), 1);
            const auto limit = static_cast<rlim_t>(mappedBytes() + 512 * 1024);
            const rlimit room{limit, limit};
            setrlimit(RLIMIT_AS, &room);
            // As in the program, where nothing catches what the load may throw.
            const auto start = []() noexcept { return appletMainLoop(); };
            return start() ? 0 : 1;
        });
        EXPECT_TRUE(run.exited) << c.name << ": killed by signal " << run.status - 128;
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
}

// Each wait returns at the next tick of a fixed 60 Hz grid from time 0, however far into the frame
// it was called; consoleClear waits for one too.
TEST(Pacing, VirtualClockStepsAlongTheGrid) {
    desktopUseVirtualClock(true);
    gfxInitDefault();
    consoleInit(nullptr);
    EXPECT_EQ(clockNow(), 0);
    gfxWaitForVsync();
    EXPECT_EQ(clockNow(), frameStart(1));
    for (int scan = 0; scan < 1500; ++scan) {
        hidScanInput(); // 15 ms of scans
    }
    gfxWaitForVsync();
    EXPECT_EQ(clockNow(), frameStart(2));
    consoleClear();
    EXPECT_EQ(clockNow(), frameStart(3));
    for (int frame = 4; frame <= 60; ++frame) {
        gfxWaitForVsync();
    }
    EXPECT_EQ(clockNow(), 1'000'000'000);
    gfxExit();
}

TEST(Pacing, RealClockNeverReturnsBeforeTheTick) {
    gfxWaitForVsync();
    const std::int64_t start = clockNow();
    std::int64_t frame = frameAt(clockNow());
    for (int i = 0; i < 6; ++i) {
        const std::int64_t before = frameAt(clockNow());
        gfxWaitForVsync();
        EXPECT_GT(frameAt(clockNow()), before);
        EXPECT_GE(clockNow(), frameStart(before + 1));
        frame = frameAt(clockNow());
    }
    EXPECT_GE(clockNow() - start, 5 * 1'000'000'000LL / 60);
    EXPECT_GE(frame, 6);
}

// A close request, whichever way it comes (SIGHUP: the terminal that started the program closed), ends
// the loop at the next check and for good, also on the SDL that main starts afterwards.
TEST(LoopCheck, EndsAfterACloseRequest) {
    const char* ways[] = {"quit event", "window closed", "Escape", "SIGINT", "SIGTERM", "SIGHUP"};
    for (int way = 0; way < 6; ++way) {
        const ChildRun run = runInChild([way] {
            desktopUseVirtualClock(true);
            gfxInitDefault();
            bool ok = appletMainLoop();
            SDL_Event event{};
            if (way == 0) {
                event.type = SDL_QUIT;
                SDL_PushEvent(&event);
            } else if (way == 1) {
                event.type = SDL_WINDOWEVENT;
                event.window.event = SDL_WINDOWEVENT_CLOSE;
                SDL_PushEvent(&event);
            } else if (way == 2) {
                event.type = SDL_KEYDOWN;
                event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&event);
            } else {
                std::raise(way == 3 ? SIGINT : way == 4 ? SIGTERM : SIGHUP);
            }
            gfxWaitForVsync();
            ok = ok && !appletMainLoop();
            gfxExit();
            SDL_Init(SDL_INIT_VIDEO);
            ok = ok && !appletMainLoop();
            SDL_Quit();
            return ok ? 0 : 1;
        });
        EXPECT_TRUE(run.exited && run.status == 0) << ways[way] << "\n" << run.err;
    }
}

// Between the loop check's full looks the layer counts quiet scans; whatever ends the loop is still
// seen at the first check after it: a quit event waiting at the first check, which pumps it, a stop
// signal at the next check, the script's quit frame at the first pass in that frame (33.34 ms: pass
// 3335, one scan of 10 us a pass), also when the scans that led into it came without checks.
TEST(LoopCheck, SeesTheEndAtTheFirstPassAfterIt) {
    const struct {
        const char* way;
        int endsAtPass;
    } cases[] = {{"quit event", 1},
                 {"SIGTERM after 50 passes", 51},
                 {"script quit at frame 2", 3335},
                 {"script quit at frame 2, after 3350 scans alone", 1}};
    for (int way = 0; way < 4; ++way) {
        const ChildRun run = runInChild([way] {
            desktopUseVirtualClock(true);
            desktopSetInputScript(way >= 2 ? "2 QUIT\n" : "0\n");
            gfxInitDefault();
            for (int scan = 0; way == 3 && scan < 3350; ++scan) {
                hidScanInput();
            }
            if (way == 0) {
                SDL_Event event{};
                event.type = SDL_QUIT;
                SDL_PushEvent(&event);
            }
            int pass = 1;
            for (; pass < 10'000 && appletMainLoop(); ++pass) {
                hidScanInput();
                if (way == 1 && pass == 50) {
                    std::raise(SIGTERM);
                }
            }
            std::printf("%d", pass);
            return 0;
        });
        EXPECT_TRUE(run.exited && run.status == 0) << cases[way].way << "\n" << run.err;
        EXPECT_EQ(run.out, std::to_string(cases[way].endsAtPass)) << cases[way].way;
    }
}

TEST(Stdout, GoesToTheConsoleUntilGfxExit) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    FILE* original = stdout;
    stdout = file;
    std::printf("before ");
    gfxInitDefault();
    consoleInit(nullptr);
    std::printf("\x1b[2;3Hshown at once");
    const std::string text = desktopTerminalText();
    gfxExit();
    std::printf("after");
    std::fflush(stdout);
    const bool restored = stdout == file;
    stdout = original;

    EXPECT_EQ(text, "\n  shown at once" + std::string(44, '\n'));
    EXPECT_TRUE(restored);
    std::rewind(file);
    char read[64] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof read - 1, file), 12U);
    EXPECT_STREQ(read, "before after");
    std::fclose(file);
}

// A frame of one colour in the window, presented as main presents its frames.
void presentColour(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    afterPresent(renderer);
}

// Captures of the picker's console at a chosen frame, and at exit of what main presented last,
// after main has destroyed its window.
TEST(Captures, ChosenFramesAndTheLastPictureAtExit) {
    const TempFolder folder("captures");
    const fs::path& dir = folder.path();
    setenv("CHIP8_CAPTURE_FRAMES", "2,exit", 1);
    setenv("CHIP8_CAPTURE_DIR", dir.c_str(), 1);
    setenv("CHIP8_VIRTUAL_CLOCK", "1", 1);

    gfxInitDefault();
    consoleInit(nullptr);
    std::printf("\x1b[1;1H#");
    for (int i = 0; i < 3; ++i) {
        gfxFlushBuffers();
        gfxSwapBuffers();
        gfxWaitForVsync();
    }
    gfxExit();

    SDL_Init(0x7231);
    {
        const ProgramWindow main;
        presentColour(main.renderer, 255, 0, 0);
    }
    SDL_Quit();
    std::raise(SIGTERM);
    EXPECT_FALSE(appletMainLoop());

    const Picture console = loadPicture(dir / "frame-000002.png");
    ASSERT_EQ(console.width, 1024);
    ASSERT_EQ(console.height, 768);
    EXPECT_EQ(console.at(0, 95), 0U) << "above the letterboxed screen";
    std::uint32_t brightest = 0;
    for (int y = 96; y < 96 + 13; ++y) {
        for (int x = 0; x < 13; ++x) {
            brightest = std::max(brightest, console.at(x, y));
        }
    }
    // Filtered as it is scaled down, the white glyph keeps a grey a little short of white at best.
    EXPECT_GE(brightest, 0xf0f0f0U) << "the '#' in the first cell";
    const Picture last = loadPicture(dir / "exit.png");
    ASSERT_GT(last.width, 0);
    EXPECT_EQ(last.at(512, 384), 0xff0000U);
}

std::int64_t g_lastFrame = 0;

// A scripted quit at frame 2: nothing is captured for a frame after it, neither for a frame that ends
// late on the real clock (a present in a pass begun before the quit frame and come after it) nor for
// one that ends after the quit on the virtual clock (as the picker's last clear does).
TEST(Captures, NoFrameAfterTheQuitFrameIsCaptured) {
    for (const bool virtualClock : {false, true}) {
        const TempFolder folder("captures");
        const ChildRun run = runInChild([&folder, virtualClock] {
            setenv("CHIP8_CAPTURE_FRAMES", "2,3,4", 1);
            setenv("CHIP8_CAPTURE_DIR", folder.path().c_str(), 1);
            desktopUseVirtualClock(virtualClock);
            desktopSetInputScript("2 QUIT\n");
            desktopSetFrameHook([](std::int64_t frame) { g_lastFrame = std::max(g_lastFrame, frame); });
            gfxInitDefault();
            gfxWaitForVsync();
            if (virtualClock) {
                gfxWaitForVsync();
            } else {
                usleep(40'000); // into frame 3
            }
            gfxWaitForVsync();
            return static_cast<int>(g_lastFrame);
        });
        const char* clock = virtualClock ? "virtual clock" : "real clock";
        EXPECT_TRUE(run.exited && run.status == 2) << clock << ": the last frame ended";
        EXPECT_TRUE(fs::exists(folder / "frame-000002.png")) << clock;
        EXPECT_FALSE(fs::exists(folder / "frame-000003.png")) << clock;
        EXPECT_FALSE(fs::exists(folder / "frame-000004.png")) << clock;
    }
}

// A frame in which nothing is presented is captured as the picture still shown, once the clock comes
// to it, and not first at the next present, on both clocks: red is presented at frame 1, the passes go
// on with nothing presented until frame 3 is written, and blue comes only then; frame 3 holds red, and
// the exit capture blue. A loaded machine may leave frames between two loop checks on the real clock,
// so the passes wait for the writing itself, for up to two seconds of frames past frame 3.
TEST(Captures, AFrameWithNothingPresentedHoldsThePictureStillShown) {
    for (const bool virtualClock : {false, true}) {
        SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
        const TempFolder folder("captures");
        const ChildRun run = runInChild([&folder, virtualClock] {
            setenv("CHIP8_CAPTURE_FRAMES", "3,exit", 1);
            setenv("CHIP8_CAPTURE_DIR", folder.path().c_str(), 1);
            desktopUseVirtualClock(virtualClock);
            SDL_Init(0x7231);
            const ProgramWindow main;
            presentColour(main.renderer, 255, 0, 0);
            const fs::path third = folder / "frame-000003.png";
            while (appletMainLoop() && !fs::exists(third) && frameAt(clockNow()) < 3 + 120) {
                hidScanInput();
            }
            const bool writtenBeforeBlue = fs::exists(third);
            presentColour(main.renderer, 0, 0, 255);
            std::raise(SIGTERM);
            const bool ended = !appletMainLoop();
            return (writtenBeforeBlue ? 0 : 1) | (ended ? 0 : 2);
        });
        EXPECT_TRUE(run.exited) << run.err;
        EXPECT_EQ(run.status & 1, 0) << "frame 3 was not written before the next present";
        EXPECT_EQ(run.status & 2, 0) << "the loop went on after SIGTERM";
        EXPECT_EQ(loadPicture(folder / "frame-000003.png").at(512, 384), 0xff0000U);
        EXPECT_EQ(loadPicture(folder / "exit.png").at(512, 384), 0x0000ffU);
    }
}

// Scaled down (the dummy driver's 1024 x 768 desktop shows the 1280 x 720 picture at 1024 x 576, a
// scale of 0.8), the picker's text keeps every stroke. A hyphen and an underscore are one pixel high:
// dropping every fifth row, as the nearest neighbour does, takes some of them away entirely.
TEST(Captures, ScaledDownTextKeepsEveryStroke) {
    const TempFolder folder("captures");
    setenv("CHIP8_CAPTURE_FRAMES", "1", 1);
    setenv("CHIP8_CAPTURE_DIR", folder.path().c_str(), 1);
    setenv("CHIP8_VIRTUAL_CLOCK", "1", 1);
    gfxInitDefault();
    consoleInit(nullptr);
    for (int row = 1; row <= 45; ++row) {
        std::printf("\x1b[%d;1H-_", row);
    }
    gfxFlushBuffers();
    gfxSwapBuffers();
    gfxWaitForVsync();
    gfxExit();

    const Picture picture = loadPicture(folder / "frame-000001.png");
    ASSERT_EQ(picture.width, 1024);
    std::string faint;
    for (int row = 0; row < 45; ++row) {
        for (int column = 0; column < 2; ++column) {
            std::uint32_t brightest = 0;
            for (int y = 96 + row * 64 / 5; y < 96 + ((row + 1) * 64 + 4) / 5; ++y) {
                for (int x = column * 64 / 5; x < ((column + 1) * 64 + 4) / 5; ++x) {
                    brightest = std::max(brightest, picture.at(x, y) & 0xff);
                }
            }
            if (brightest < 64) {
                faint += " (" + std::to_string(column) + ", " + std::to_string(row) + ")";
            }
        }
    }
    EXPECT_EQ(faint, "") << "cells whose character is lost";
}

// A picture of `colours` colours, black among them, laid out so that neighbours differ: 0xRRGGBB.
Picture manyColoured(int width, int height, int colours) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto k = static_cast<std::uint32_t>((x / 3 + y * 7) % colours);
            picture.pixels.push_back((k & 0xFF) << 16 | (k >> 8) << 8 | (k * 37 & 0xFF));
        }
    }
    return picture;
}

// Each capture decodes to the pixels shown, however few or many colours the picture has: one, the two
// of a game, a full palette of 256, and one colour more than a palette holds.
TEST(Captures, PicturesOfFewAndManyColoursDecodeToTheirPixels) {
    const std::vector<int> counts = {1, 2, 256, 257};
    const TempFolder folder("captures");
    setenv("CHIP8_CAPTURE_FRAMES", "1,2,3,4", 1);
    setenv("CHIP8_CAPTURE_DIR", folder.path().c_str(), 1);
    desktopUseVirtualClock(true);
    SDL_Init(0x7231);
    std::vector<Picture> shown;
    {
        const ProgramWindow main;
        ASSERT_NE(main.renderer, nullptr) << SDL_GetError();
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(main.renderer, &width, &height);
        SDL_Texture* texture =
            SDL_CreateTexture(main.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, width, height);
        ASSERT_NE(texture, nullptr) << SDL_GetError();
        for (const int colours : counts) {
            shown.push_back(manyColoured(width, height, colours));
            SDL_UpdateTexture(texture, nullptr, shown.back().pixels.data(), width * 4);
            SDL_RenderCopy(main.renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(main.renderer);
            afterPresent(main.renderer);
        }
        SDL_DestroyTexture(texture);
    }
    SDL_Quit();
    for (std::size_t i = 0; i < counts.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06zu.png", i + 1);
        EXPECT_TRUE(loadPicture(folder / name) == shown[i]) << counts[i] << " colours, " << name;
    }
}

void pressF11(bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_F11;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

// F11 on the dummy driver's 1024 x 768 display, where a 1280 x 720 window does not fit: from full screen
// into a window of 1024 x 576, showing the last picture again, and back; a held key's repeats change
// nothing; and a window made later, as main makes its own after the picker's, opens in the mode chosen.
TEST(Fullscreen, F11TogglesEveryWindowShownFromThenOn) {
    desktopUseVirtualClock(true);
    ASSERT_TRUE(appletMainLoop());
    SDL_Init(0x7231);
    const auto place = [](SDL_Window* window) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        return testing::PrintToString(w) + " x " + testing::PrintToString(h) + (full ? " full screen" : "");
    };
    const auto afterPress = [](SDL_Renderer* renderer, bool repeat) {
        pressF11(repeat);
        afterPresent(renderer); // its events are handled at the frame's end, the toggle at the next check
        EXPECT_TRUE(appletMainLoop());
    };

    std::optional<ProgramWindow> shown;
    shown.emplace();
    presentColour(shown->renderer, 255, 0, 0);
    EXPECT_EQ(place(shown->window), "1024 x 768 full screen");
    afterPress(shown->renderer, false);
    EXPECT_EQ(place(shown->window), "1024 x 576");
    EXPECT_EQ(surfacePicture(SDL_GetWindowSurface(shown->window)).at(512, 288), 0xff0000U)
        << "the picture shown again";
    afterPress(shown->renderer, true);
    EXPECT_EQ(place(shown->window), "1024 x 576") << "a repeat";

    shown.emplace();
    presentColour(shown->renderer, 255, 0, 0);
    EXPECT_EQ(place(shown->window), "1024 x 576");
    afterPress(shown->renderer, false);
    EXPECT_EQ(place(shown->window), "1024 x 768 full screen");
    EXPECT_EQ(surfacePicture(SDL_GetWindowSurface(shown->window)).at(512, 384), 0xff0000U)
        << "the picture shown again";
    shown.reset();
    SDL_Quit();
}

// The picker sends its picture only when it changed or the window's surface is another: after a change
// of the window's size SDL makes a new surface, blank, which may take the old one's address. Each size
// gets the picture again, the text unchanged.
TEST(PickerWindow, EachNewSizeGetsThePictureAgain) {
    desktopUseVirtualClock(true);
    gfxInitDefault();
    consoleInit(nullptr);
    std::printf("%s", std::string(80, '#').c_str());
    const auto pass = [] {
        EXPECT_TRUE(appletMainLoop());
        gfxFlushBuffers();
        gfxSwapBuffers();
        gfxWaitForVsync();
    };
    pass();
    pressF11(); // out of full screen, where the window's size is its own
    pass();
    SDL_Window* window = shownWindow();
    ASSERT_NE(window, nullptr);
    for (const int width : {640, 800, 640, 960}) {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        SDL_SetWindowSize(window, width, width * 9 / 16);
        pass();
        pass();
        const Picture shown = surfacePicture(SDL_GetWindowSurface(window));
        ASSERT_EQ(shown.width, width);
        std::uint32_t brightest = 0;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < shown.height / 45; ++y) {
                brightest = std::max(brightest, shown.at(x, y) & 0xff);
            }
        }
        EXPECT_GT(brightest, 64U) << "the top row's text";
    }
    gfxExit();
}

} // namespace
