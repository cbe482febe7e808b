// The real program end to end: headless on SDL's dummy video driver, on the virtual clock, driven by an
// input script against a temporary card. Test ROMs report what they found by ending on an unrecognised
// word of their own, whose error line the program then writes on every pass. The ProgramOnX tests run
// it on the X server that tests/with-xvfb.sh starts, with no window manager, and read the screen back.
#include "support/child_process.h"
#include "support/picture.h"
#include "support/screen_geometry.h"
#include "support/wait_until.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Program : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(romFolder); }

    void addRom(const std::string& name, std::initializer_list<std::uint16_t> words) {
        std::ofstream rom(romFolder / name, std::ios::binary);
        for (std::uint16_t word : words) {
            rom.put(static_cast<char>(word >> 8)).put(static_cast<char>(word & 0xFF));
        }
    }

    std::string romPath(const std::string& name) const { return (romFolder / name).string(); }

    // Runs the program with the given input script; `extra` adds settings (NAME=value).
    ChildRun run(const std::string& script, std::initializer_list<std::string> extra = {},
                 const ChildOptions& options = {}) {
        std::ofstream(root / "input.txt") << script;
        std::vector<std::string> settings = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            "CHIP8_VIRTUAL_CLOCK=1",
            "CHIP8_SDCARD=" + (root / "card").string(),
            "CHIP8_INPUT_SCRIPT=" + (root / "input.txt").string(),
        };
        settings.insert(settings.end(), extra);
        const ChildRun outcome = runChild({CHIP8_BINARY}, settings, {}, options);
        EXPECT_TRUE(outcome.exited) << "the program did not exit normally";
        return outcome;
    }

    // The standard output a run starts with when it loads the named ROM of `size` bytes.
    std::string loaded(const std::string& name, std::size_t size) const {
        return "Loading: " + romPath(name) + "\nSize: " + std::to_string(size) + " bytes \n";
    }

    // Whether the run's exit capture (the last frame shown) is one even field of background colour:
    // what the first present of a dark display leaves, unlike the picker's black console.
    bool exitCaptureIsBackground() const {
        const Picture picture = loadPicture(root / "exit.png");
        if (picture.width == 0) {
            ADD_FAILURE() << "no exit capture";
            return false;
        }
        return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                           [](std::uint32_t p) { return p == kBackgroundRgb; });
    }

    std::string captureSettings() const { return "CHIP8_CAPTURE_DIR=" + root.path().string(); }

    TempFolder root{"chip8-program"};
    fs::path romFolder = root / "card" / "switch" / "roms" / "chip8";
};

// The first line after the loader's two, and how often it repeats back to back.
std::pair<std::string, int> reportAfterLoading(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::string first;
    int count = 0;
    while (std::getline(lines, line)) {
        if (count == 0) {
            first = line;
        } else if (line != first) {
            break;
        }
        ++count;
    }
    return {first, count};
}

// Sends an end over and over, a millisecond apart, until `send` says the window it goes to is gone;
// `sent` becomes true once one has gone.
void sendUntilGone(const std::function<bool()>& send, bool& sent) {
    waitUntil(
        [&] {
            if (!send()) {
                return true;
            }
            sent = true;
            return false;
        },
        std::chrono::milliseconds(1));
}

TEST_F(Program, RunsTheChosenRomAndQuitsOnPlus) {
    addRom("spin.ch8", {0x1200}); // jumps to itself
    const ChildRun outcome = run("2 A\n3\n10 PLUS\n", {"CHIP8_CAPTURE_FRAMES=exit", captureSettings()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, loaded("spin.ch8", 2));
    // It never draws, yet the first pass presented the dark display.
    EXPECT_TRUE(exitCaptureIsBackground());
}

// The first instruction would write an error line, so none may appear.
TEST_F(Program, PlusStillHeldFromThePickerEndsBeforeTheFirstInstruction) {
    addRom("error.ch8", {0x0123});
    const ChildRun outcome = run("2 PLUS\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, loaded("error.ch8", 2));
}

TEST_F(Program, UnloadablePathsEndWithMinusOne) {
    // An empty folder leaves the picker's message as the path.
    ChildRun outcome = run("2 A\n");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "Loading: Couldn't find any files in that folder!\nCould not load file.\n");

    std::ofstream(romFolder / "big.ch8", std::ios::binary) << std::string(3585, '\x12');
    outcome = run("2 A\n");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "Loading: " + romPath("big.ch8") + "\nSize: 3585 bytes \nError: Rom too large\n");
}

// A stop signal in the picker ends it as closing its window does: main loads the entry named then, and
// the game ends at its first pass, before its first instruction writes its error line or anything is
// presented, and the exit capture holds the picker's last frame; an entry that cannot be loaded ends
// with 255.
TEST_F(Program, AStopSignalInThePickerLoadsTheEntryNamedThen) {
    const fs::path console = root / "console.txt";
    int signal = SIGHUP;
    ChildOptions options;
    options.whileRunning = [&](pid_t pid) {
        waitUntil([&] { return !readFile(console).empty(); }, std::chrono::milliseconds(1));
        kill(pid, signal);
    };
    const std::initializer_list<std::string> settings = {"CHIP8_CONSOLE_TEXT=" + console.string(),
                                                         "CHIP8_CAPTURE_FRAMES=exit", captureSettings()};
    addRom("error.ch8", {0x0123});
    ChildRun outcome = run("0\n", settings, options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.substr(0, 200), loaded("error.ch8", 2));
    EXPECT_TRUE(fs::exists(root / "exit.png"));

    fs::remove(console);
    fs::remove(romFolder / "error.ch8");
    std::ofstream(romFolder / "big.ch8", std::ios::binary) << std::string(3585, '\x12');
    signal = SIGINT;
    outcome = run("0\n", settings, options);
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "Loading: " + romPath("big.ch8") + "\nSize: 3585 bytes \nError: Rom too large\n");
}

TEST_F(Program, AnUnrecognisedWordRepeatsItsLineUntilPlus) {
    addRom("error.ch8", {0x0123});
    const ChildRun outcome = run("2 A\n3\n6 PLUS\n", {"CHIP8_CAPTURE_FRAMES=exit", captureSettings()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(exitCaptureIsBackground());
    const auto [line, count] = reportAfterLoading(outcome.out);
    EXPECT_EQ(line, "Error: Unknown opcode [0x000]: 0x123");
    EXPECT_GT(count, 100); // one line per pass over two frames of the virtual clock
    EXPECT_TRUE(outcome.out.starts_with(loaded("error.ch8", 2)));
}

// The screen as a person sees it, on the X server that DISPLAY names: tests/with-xvfb.sh starts one
// without a window manager, whose root window is black. The program runs on the real clock, whose
// frames come at the display's pace; as a pass may take longer than a frame, a press is held for
// many. Each test ends it with SIGTERM once it has seen the screen; its script quits after half a
// minute should a test not get that far.
class ProgramOnX : public Program {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X server";
        }
        Program::SetUp();
    }

    ChildRun runOnX(const std::string& script, std::initializer_list<std::string> extra,
                    std::function<void()> whileRunning, std::vector<int> closedStreams = {}) {
        // With no XDG_RUNTIME_DIR, as where no user session runs: a Wayland display, which SDL may look
        // for first, cannot be reached, and libwayland would say so.
        std::vector<std::string> settings = {"SDL_VIDEODRIVER=x11", "CHIP8_VIRTUAL_CLOCK=0",
                                             "XDG_RUNTIME_DIR", captureSettings()};
        settings.insert(settings.end(), extra);
        ChildOptions options;
        options.closedStreams = std::move(closedStreams);
        options.whileRunning = [&](pid_t pid) {
            running = pid;
            whileRunning();
            kill(pid, SIGTERM);
        };
        std::ofstream(root / "input.txt") << script;
        const ChildRun outcome = runChild({CHIP8_BINARY}, withDriver(settings), {}, options);
        EXPECT_TRUE(outcome.exited) << "the program did not exit normally";
        return outcome;
    }

    std::vector<std::string> withDriver(const std::vector<std::string>& extra) const {
        std::vector<std::string> settings = {
            "SDL_AUDIODRIVER=dummy",
            "CHIP8_SDCARD=" + (root / "card").string(),
            "CHIP8_INPUT_SCRIPT=" + (root / "input.txt").string(),
        };
        settings.insert(settings.end(), extra.begin(), extra.end());
        return settings;
    }

    // The newest capture in the capture folder: exit.png if there is one, else the highest frame's.
    fs::path newestCapture() const {
        if (fs::exists(root / "exit.png")) {
            return root / "exit.png";
        }
        fs::path newest;
        for (const auto& entry : fs::directory_iterator(root.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("frame-") && (newest.empty() || name > newest.filename().string())) {
                newest = entry.path();
            }
        }
        return newest;
    }

    pid_t running = 0; // the program that runOnX started last
};

// Started without standard output, or without any standard stream, the program runs as usual: the
// first file or socket that it opened would take the number of the stream, and under X11 the lines it
// prints would garble the X connection until xcb aborted it.
TEST_F(ProgramOnX, RunsWithStandardStreamsClosed) {
    addRom("error.ch8", {0x0123});
    for (const std::vector<int>& closed : {std::vector<int>{1}, std::vector<int>{0, 1, 2}}) {
        SCOPED_TRACE(testing::PrintToString(closed));
        fs::remove(root / "exit.png");
        ChildOptions options;
        options.closedStreams = closed;
        const ChildRun outcome =
            run("2 A\n3\n60 PLUS\n", {"SDL_VIDEODRIVER=x11", "CHIP8_CAPTURE_FRAMES=exit", captureSettings()},
                options);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(exitCaptureIsBackground());
    }
}

// How many pixels of the two pictures differ; all of them when their sizes do.
std::size_t differing(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) {
        return std::max(a.pixels.size(), b.pixels.size());
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        count += a.pixels[i] != b.pixels[i];
    }
    return count;
}

// Waits until `ready` holds for the screen and it shows the same picture twice, a tenth of a second
// apart; gives up after ten seconds. Returns the last picture read.
Picture settledScreen(const std::function<bool(const Picture&)>& ready) {
    Picture before = readScreen();
    Picture now;
    waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = readScreen();
            const bool settled = ready(now) && now == before;
            before = now;
            return settled;
        },
        std::chrono::milliseconds(0));
    return now;
}

bool somethingShown(const Picture& screen) {
    return std::any_of(screen.pixels.begin(), screen.pixels.end(), [](std::uint32_t p) { return p != 0; });
}

bool gameShown(const Picture& screen) {
    return !screen.pixels.empty() && screen.at(screen.width / 2, 0) == kBackgroundRgb;
}

// Draws the digit 0 at the display's top-left corner and 8 at its bottom-right one (which lights cell
// (63, 31)), then spins and never draws again.
const std::initializer_list<std::uint16_t> kDrawOnce = {
    0x6000, // 200: V0 = 0
    0xF029, // 202: I = the digit V0
    0xD005, // 204: draw it at (V0, V0)
    0x613C, // 206: V1 = 60
    0x621B, // 208: V2 = 27
    0x6308, // 20A: V3 = 8
    0xF329, // 20C: I = the digit V3
    0xD125, // 20E: draw it at (V1, V2)
    0x1210, // 210: spin
};

// Full screen on a display with no window manager: the screen shows, pixel for pixel, what the
// program captured, the picker's console and the game's first picture alike; and, with the driver that
// SDL chooses, standard error holds no line of a library's.
TEST_F(ProgramOnX, TheScreenShowsWhatTheCaptureHolds) {
    addRom("corners.ch8", kDrawOnce);
    Picture picker;
    const ChildRun pickerRun =
        runOnX("1800 QUIT\n", {"CHIP8_CAPTURE_FRAMES=20", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, [&] {
            picker = settledScreen([&](const Picture& s) {
                return somethingShown(s) && loadPicture(root / "frame-000020.png").width > 0;
            });
        });
    EXPECT_EQ(pickerRun.err, "");
    const Picture pickerCapture = loadPicture(root / "frame-000020.png");
    EXPECT_TRUE(somethingShown(pickerCapture));
    EXPECT_EQ(differing(picker, pickerCapture), 0U) << "the picker's console";

    Picture game;
    const ChildRun gameRun =
        runOnX("2 A\n30\n1800 QUIT\n", {"CHIP8_CAPTURE_FRAMES=exit", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
               [&] { game = settledScreen(gameShown); });
    EXPECT_EQ(differing(game, loadPicture(root / "exit.png")), 0U) << "the game's picture";
    EXPECT_EQ(gameRun.err, "");
}

// The picker sends its picture to the screen only when something calls for it, and a game only when it
// draws: a window that covered part of either and went away calls for it too, although nothing in the
// picture changed. The game here draws once, then never again.
TEST_F(ProgramOnX, WhatIsShownIsShownAgainOnceUncovered) {
    addRom("corners.ch8", kDrawOnce);
    const struct {
        const char* shown;
        const char* script;
        bool (*ready)(const Picture&);
    } cases[] = {
        {"the picker", "1800 QUIT\n", somethingShown},
        {"the game", "2 A\n30\n1800 QUIT\n", gameShown},
    };
    for (const auto& c : cases) {
        Picture before;
        Picture after;
        runOnX(c.script, {}, [&] {
            before = settledScreen(c.ready);
            coverForAMoment(before.width / 4, before.height / 4, before.width / 2, before.height / 2);
            after = settledScreen(c.ready);
        });
        EXPECT_TRUE(c.ready(before)) << c.shown;
        EXPECT_EQ(differing(after, before), 0U) << c.shown;
    }
}

// The part of the screen at (x, y) of the given size.
Picture part(const Picture& screen, int x, int y, int width, int height) {
    Picture picture{width, height, {}};
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            picture.pixels.push_back(screen.at(column, row));
        }
    }
    return picture;
}

// Where F11 puts the window on a display of this size: 1280 x 720, or as large a window of that shape as
// the display holds, centred.
ShownWindow windowedPlace(int width, int height) {
    int w = std::min(kScreenWidth, width);
    int h = w * kScreenHeight / kScreenWidth;
    if (h > height) {
        h = height;
        w = h * kScreenWidth / kScreenHeight;
    }
    return {0, (width - w) / 2, (height - h) / 2, w, h};
}

// The program's window once it has the given place; as it is after ten seconds otherwise.
ShownWindow windowAt(const ShownWindow& place) {
    ShownWindow window;
    waitUntil(
        [&] {
            const std::vector<ShownWindow> shown = shownWindows();
            window = shown.empty() ? ShownWindow{} : shown.back();
            return window.x == place.x && window.y == place.y && window.width == place.width &&
                   window.height == place.height;
        },
        std::chrono::milliseconds(20));
    return window;
}

// Pixels of the screen outside the window's place that are not the root window's black.
int litOutside(const Picture& screen, const ShownWindow& place) {
    int lit = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const bool inside =
                x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            lit += !inside && screen.at(x, y) != 0;
        }
    }
    return lit;
}

// The colour at the centre of the game's cell (x, y) in a picture of the game fitted to its size.
std::uint32_t cellColour(const Picture& picture, int x, int y) {
    const int width = std::min(picture.width, picture.height * kScreenWidth / kScreenHeight);
    const int height = width * kScreenHeight / kScreenWidth;
    const int left = (picture.width - width) / 2;
    const int top = (picture.height - height) / 2;
    const int centre = kCellPixels / 2;
    return picture.at(left + (kCellsLeft + kCellPixels * x + centre) * width / kScreenWidth,
                      top + (kCellsTop + kCellPixels * y + centre) * height / kScreenHeight);
}

// F11 in the game: a window of 1280 x 720 (smaller where the display is), then full screen again. The
// ROM never draws again, so each shows the last picture again, fitted to its new size, and that is
// also what the exit capture holds.
TEST_F(ProgramOnX, F11TogglesTheGameBetweenFullScreenAndAWindow) {
    addRom("corners.ch8", kDrawOnce);
    for (const int presses : {1, 2}) {
        SCOPED_TRACE(testing::Message() << presses << " presses of F11");
        fs::remove(root / "exit.png");
        ShownWindow place;
        ShownWindow window;
        Picture screen;
        runOnX("2 A\n30\n1800 QUIT\n", {"CHIP8_CAPTURE_FRAMES=exit", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
               [&] {
                   const Picture full = settledScreen(gameShown);
                   const ShownWindow fullPlace{0, 0, 0, full.width, full.height};
                   for (int press = 1; press <= presses; ++press) {
                       place = press % 2 == 1 ? windowedPlace(full.width, full.height) : fullPlace;
                       const std::vector<ShownWindow> shown = shownWindows();
                       if (!shown.empty()) {
                           pressKey(shown.back().id, XK_F11);
                       }
                       window = windowAt(place);
                   }
                   screen = settledScreen([&](const Picture& s) {
                       return s.at(place.x + place.width / 2, place.y) == kBackgroundRgb;
                   });
               });
        EXPECT_EQ(window.x, place.x);
        EXPECT_EQ(window.y, place.y);
        EXPECT_EQ(window.width, place.width);
        EXPECT_EQ(window.height, place.height);
        const Picture capture = loadPicture(root / "exit.png");
        ASSERT_EQ(capture.width, place.width);
        ASSERT_EQ(capture.height, place.height);
        EXPECT_EQ(differing(part(screen, place.x, place.y, place.width, place.height), capture), 0U);
        EXPECT_EQ(litOutside(screen, place), 0);
        EXPECT_EQ(cellColour(capture, 0, 0), kLitRgb);
        EXPECT_EQ(cellColour(capture, 1, 1), kBackgroundRgb);
        EXPECT_EQ(cellColour(capture, 63, 31), kLitRgb);
    }
}

// F11 in the picker: its console in a window, scaled to fit, as the captures taken since show it.
TEST_F(ProgramOnX, F11PutsThePickerInAWindow) {
    std::string frames = "CHIP8_CAPTURE_FRAMES=30";
    for (int frame = 60; frame < 1800; frame += 30) {
        frames += "," + std::to_string(frame);
    }
    ShownWindow place;
    ShownWindow window;
    Picture screen;
    fs::path capture;
    runOnX("1800 QUIT\n", {frames}, [&] {
        const Picture full = settledScreen(somethingShown);
        place = windowedPlace(full.width, full.height);
        const std::vector<ShownWindow> shown = shownWindows();
        if (!shown.empty()) {
            pressKey(shown.back().id, XK_F11);
        }
        window = windowAt(place);
        settledScreen(somethingShown);
        const fs::path before = newestCapture();
        waitUntil(
            [&] {
                capture = newestCapture();
                return capture != before && loadPicture(capture).width > 0;
            },
            std::chrono::milliseconds(20));
        screen = readScreen();
    });
    EXPECT_EQ(window.x, place.x);
    EXPECT_EQ(window.y, place.y);
    EXPECT_EQ(window.width, place.width);
    EXPECT_EQ(window.height, place.height);
    const Picture picture = loadPicture(capture);
    ASSERT_EQ(picture.width, place.width);
    ASSERT_EQ(picture.height, place.height);
    EXPECT_TRUE(somethingShown(picture));
    EXPECT_EQ(differing(part(screen, place.x, place.y, place.width, place.height), picture), 0U);
    EXPECT_EQ(litOutside(screen, place), 0);
}

// Keys are bound by where they sit, not by what they type. Under a layout whose Q and A keys type each
// other's letters, as a French keyboard's do, the key that types "a" is the one in Q's place: L, CHIP-8
// key 8 (bound by its letter, it would be the left stick's left, key C). The press is sent again until
// the ROM has seen it: one that comes before the window has the focus is forgotten when it gets it.
TEST_F(ProgramOnX, KeysKeepTheirPlaceUnderAnotherLayout) {
    addRom("key.ch8", {
                          0xF00A, // 200: V0 = the key pressed, once one is
                          0x4004, // 202: key 4 is A, which chose the ROM and may still be held:
                          0x1200, // 204:   wait again
                          0xF029, // 206: I = the digit V0
                          0x6100, // 208: V1 = 0
                          0xD115, // 20A: draw it at (0, 0)
                          0xA212, // 20C: I = 212
                          0xF055, // 20E: the word at 212 becomes 0K01, K the key
                          0x1212, // 210: run it: unrecognised, its error line names the key
                          0x0001, // 212
                      });
    const SwappedKeys layout(XK_a, XK_q);
    const auto drawn = [](const Picture& s) {
        return std::find(s.pixels.begin(), s.pixels.end(), kLitRgb) != s.pixels.end();
    };
    const ChildRun outcome = runOnX("2 A\n30\n1800 QUIT\n", {}, [&] {
        settledScreen(gameShown);
        const std::vector<ShownWindow> shown = shownWindows();
        if (shown.empty()) {
            return;
        }
        waitUntil(
            [&] {
                sendKey(shown.back().id, XK_a, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return drawn(readScreen());
            },
            std::chrono::milliseconds(0));
        sendKey(shown.back().id, XK_a, false);
    });
    EXPECT_EQ(reportAfterLoading(outcome.out).first, "Error: Unknown opcode [0x000]: 0x801");
}

// The window with this title, once it is there; 0 after ten seconds without.
unsigned long windowOnceNamed(const std::string& title) {
    unsigned long window = 0;
    waitUntil([&] { return (window = windowNamed(title)) != 0; }, std::chrono::milliseconds(20));
    return window;
}

// What a window manager shows in the title bar: the program's name for the picker, the ROM's file name
// beside it for the game, its control bytes and the bytes of a name that is not UTF-8 shown as
// everywhere else, in both of the window's title properties.
TEST_F(ProgramOnX, TheGamesWindowIsNamedAfterItsRom) {
    const struct {
        const char* rom;
        const char* title;
    } cases[] = {
        {"tab\there.ch8", "tab\\x09here.ch8 - chip8"},
        {"\xff\xfe.ch8", "\\xff\\xfe.ch8 - chip8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(romFolder);
        fs::create_directories(romFolder);
        addRom(c.rom, kDrawOnce);
        unsigned long picker = 0;
        unsigned long game = 0;
        std::string utf8;
        std::string legacy;
        runOnX("60 A\n90\n1800 QUIT\n", {}, [&] {
            picker = windowOnceNamed("chip8");
            game = windowOnceNamed(c.title);
            utf8 = windowTextProperty(game, "_NET_WM_NAME");
            legacy = windowTextProperty(game, "WM_NAME");
        });
        EXPECT_NE(picker, 0U);
        EXPECT_NE(game, 0U);
        EXPECT_EQ(utf8, c.title);
        EXPECT_EQ(legacy, c.title);
    }
}

// A close or Escape that reaches the game's window before the game's loop begins, while main still
// makes its renderer and loads the ROM (the window is untitled until the game's first present), ends
// the game at its first pass, before the ROM's first word writes its error line. A run in which the
// window was never seen untitled, as on a loaded machine, tested nothing and is made again.
TEST_F(ProgramOnX, AnEndSentToTheGamesNewWindowEndsTheGameAtItsFirstPass) {
    addRom("error.ch8", {0x0123});
    const struct {
        const char* name;
        std::function<bool(unsigned long)> sendTo; // false once the window is gone
    } ends[] = {
        {"close", [](unsigned long window) { return closeWindow(window); }},
        {"Escape", [](unsigned long window) { return pressKey(window, XK_Escape); }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        bool sent = false;
        ChildRun outcome;
        for (int run = 0; run < 5 && !sent; ++run) {
            outcome = runOnX("30 A\n31\n1800 QUIT\n", {}, [&] {
                windowOnceNamed("chip8");
                unsigned long game = 0;
                const bool seen = waitUntil(
                    [&] {
                        const std::vector<ShownWindow> shown = shownWindows();
                        game = shown.empty() || !windowTitle(shown.back().id).empty() ? 0 : shown.back().id;
                        return game != 0;
                    },
                    std::chrono::milliseconds(1));
                if (seen) {
                    sendUntilGone([&] { return end.sendTo(game); }, sent);
                }
            });
        }
        ASSERT_TRUE(sent) << "the game's window was never seen untitled, 5 times";
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.substr(0, 200), loaded("error.ch8", 2));
    }
}

// The program under a window manager (tests/with-wm.sh starts openbox), which makes a window full
// screen, or not, in its own time: after SDL has stopped waiting for it.
class ProgramUnderAWindowManager : public ProgramOnX {
protected:
    void SetUp() override {
        ProgramOnX::SetUp();
        ASSERT_TRUE(IsSkipped() || windowManagerMapsWindows()) << "no window manager started";
    }
};

// F11 into a window and back, in a game that drew once: once the window manager has made the window
// cover the display again, the window shows the last picture again.
TEST_F(ProgramUnderAWindowManager, F11ThereAndBackShowsTheLastPictureAgain) {
    addRom("corners.ch8", kDrawOnce);
    Picture screen;
    runOnX("2 A\n30\n1800 QUIT\n", {"CHIP8_CAPTURE_FRAMES=exit", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}, [&] {
        settledScreen(gameShown);
        pressKey(focusedWindow(), XK_F11);
        settledScreen([](const Picture& s) { return s.at(0, 0) == 0 && somethingShown(s); });
        pressKey(focusedWindow(), XK_F11);
        screen = settledScreen(gameShown);
    });
    EXPECT_EQ(differing(screen, loadPicture(root / "exit.png")), 0U);
    EXPECT_EQ(cellColour(screen, 0, 0), kLitRgb);
    EXPECT_EQ(cellColour(screen, 63, 31), kLitRgb);
}

// The frame that the window manager put around the window, once `ready` holds for it and it has stayed
// the same for a fifth of a second; as it is after ten seconds otherwise.
ShownWindow frameOnceSettled(unsigned long window, const std::function<bool(const ShownWindow&)>& ready) {
    ShownWindow before = topWindowOf(window);
    ShownWindow now;
    int same = 0;
    waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            now = topWindowOf(window);
            const bool unchanged = now.x == before.x && now.y == before.y && now.width == before.width &&
                                   now.height == before.height;
            same = unchanged && ready(now) ? same + 1 : 0;
            before = now;
            return same == 10;
        },
        std::chrono::milliseconds(0));
    return now;
}

// Full screen under a window manager: the window without a frame, exactly over the screen.
bool fullScreen(const ShownWindow& frame, const Picture& screen) {
    return frame.x == 0 && frame.y == 0 && frame.width == screen.width && frame.height == screen.height;
}

// F11's window, with the frame the window manager puts around it, fits the display, which is all its
// usable area: on a display of the window's own 1280 x 720 its title bar would push its bottom rows off.
TEST_F(ProgramUnderAWindowManager, F11sWindowFitsTheDisplayWithItsFrame) {
    addRom("corners.ch8", kDrawOnce);
    Picture full;
    ShownWindow frame;
    runOnX("2 A\n30\n1800 QUIT\n", {}, [&] {
        full = settledScreen(gameShown);
        const unsigned long game = windowOnceNamed("corners.ch8 - chip8");
        pressKey(game, XK_F11);
        frame = frameOnceSettled(game, [&](const ShownWindow& f) { return !fullScreen(f, full); });
    });
    EXPECT_FALSE(fullScreen(frame, full));
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.width, full.width);
    EXPECT_LE(frame.y + frame.height, full.height);
}

// One F11 switches from the mode the window is in, also where the window manager changed it on its
// own (as a pager or a keyboard shortcut may): full screen that the manager gave a window, and the
// full screen it took away.
TEST_F(ProgramUnderAWindowManager, F11SwitchesFromTheModeTheManagerLeft) {
    addRom("corners.ch8", kDrawOnce);
    for (const bool managerFullscreen : {true, false}) {
        SCOPED_TRACE(managerFullscreen ? "made full screen by the manager"
                                       : "taken out of full screen by it");
        Picture full;
        ShownWindow byManager;
        ShownWindow afterF11;
        runOnX("2 A\n30\n1800 QUIT\n", {}, [&] {
            full = settledScreen(gameShown);
            const unsigned long game = windowOnceNamed("corners.ch8 - chip8");
            if (managerFullscreen) {
                pressKey(game, XK_F11);
                frameOnceSettled(game, [&](const ShownWindow& f) { return !fullScreen(f, full); });
            }
            askFullscreen(game, managerFullscreen);
            byManager = frameOnceSettled(
                game, [&](const ShownWindow& f) { return fullScreen(f, full) == managerFullscreen; });
            pressKey(game, XK_F11);
            afterF11 = frameOnceSettled(
                game, [&](const ShownWindow& f) { return fullScreen(f, full) != managerFullscreen; });
        });
        EXPECT_EQ(fullScreen(byManager, full), managerFullscreen);
        EXPECT_EQ(fullScreen(afterF11, full), !managerFullscreen);
    }
}

// Each way to end the program, sent just after the picker's choice: after the console's last frame,
// while the picker's window is taken down, over and over until it is gone (a signal once). The game's
// loop ends at its first pass, before the ROM's first word writes its error line. A run in which the
// window was gone before the first send, as on a loaded machine, tested nothing and is made again.
TEST_F(ProgramUnderAWindowManager, AnEndJustAfterTheChoiceEndsTheGameAtItsFirstPass) {
    addRom("error.ch8", {0x0123});
    const fs::path console = root / "console.txt";
    const struct {
        const char* name;
        bool once;                                 // a signal: sent once, whatever the window
        std::function<bool(unsigned long)> sendTo; // false once nothing more is to be sent
    } ends[] = {
        {"close", false, [](unsigned long window) { return closeWindow(window); }},
        {"Escape", false, [](unsigned long window) { return pressKey(window, XK_Escape); }},
        {"SIGINT", true, [this](unsigned long) { return kill(running, SIGINT) != 0; }},
        {"SIGTERM", true, [this](unsigned long) { return kill(running, SIGTERM) != 0; }},
    };
    constexpr int kRuns = 5;
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        ChildRun outcome;
        bool sent = false;
        for (int run = 0; run < kRuns && !sent; ++run) {
            outcome = runOnX("30 A\n31\n1800 QUIT\n", {"CHIP8_CONSOLE_TEXT=" + console.string()}, [&] {
                const unsigned long picker = windowOnceNamed("chip8");
                const auto frames = [&] {
                    const std::string text = readFile(console);
                    std::size_t count = 0;
                    for (std::size_t at = text.find("--- frame"); at != std::string::npos;
                         at = text.find("--- frame", at + 1)) {
                        ++count;
                    }
                    return count;
                };
                waitUntil([&] { return frames() >= 2; }, std::chrono::milliseconds(1));
                sent = end.once;
                sendUntilGone([&] { return end.sendTo(picker); }, sent);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            });
        }
        ASSERT_TRUE(sent) << "the picker's window was gone before anything reached it, " << kRuns << " times";
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.substr(0, 200), loaded("error.ch8", 2));
    }
}

} // namespace

// The frames at the edges of what is shown: frame 0, before the first picture, is that picture; the
// picker's cleared console is shown until the game's first present; the quit frame is captured, and
// a frame after it is named as one the run ended before.
TEST_F(Program, FramesAtTheEdgesAreThePicturesAroundThem) {
    addRom("spin.ch8", {0x1200});
    const ChildRun outcome =
        run("2 A\n3\n40 QUIT\n", {"CHIP8_CAPTURE_FRAMES=0,1,3,40,41", captureSettings()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "chip8: the run ended before the capture of frame 41\n");
    EXPECT_EQ(readFile(root / "frame-000000.png"), readFile(root / "frame-000001.png"));
    const auto all = [](const Picture& picture, std::uint32_t rgb) {
        return picture.width > 0 && std::all_of(picture.pixels.begin(), picture.pixels.end(),
                                                [rgb](std::uint32_t p) { return p == rgb; });
    };
    EXPECT_TRUE(all(loadPicture(root / "frame-000003.png"), 0)) << "the picker's cleared console";
    EXPECT_TRUE(all(loadPicture(root / "frame-000040.png"), kBackgroundRgb)) << "the game's picture";
}

// A listed frame is the picture on screen then, however sparse the list: each capture of a run that
// lists a few frames is the same file as that frame's in a run that lists every frame. The ROM draws
// after waits that grow by half a frame each time, so that listed frames fall on draws, just before
// and after them, and between them.
TEST_F(Program, SparseCapturesAreThoseOfEveryFrame) {
    addRom("waits.ch8", {
                            0x6401, // 200: V4 = 1, the wait in rounds of the count below
                            0x8240, // 202: V2 = V4
                            0x6100, // 204: V1 = 0
                            0x7101, // 206: V1 += 1: 256 of these, half a frame
                            0x3100, // 208: skip if V1 == 0
                            0x1206, // 20A: count on
                            0x72FF, // 20C: V2 -= 1
                            0x3200, // 20E: skip if V2 == 0
                            0x1204, // 210: another round
                            0x00E0, // 212: clear the screen
                            0xF429, // 214: I = the digit V4
                            0x6000, // 216: V0 = 0
                            0xD005, // 218: draw it at (0, 0)
                            0x7401, // 21A: V4 += 1
                            0x1202, // 21C: again
                        });
    constexpr int kLast = 90;
    const auto listed = [](int step) {
        std::string frames = "CHIP8_CAPTURE_FRAMES=";
        for (int frame = step; frame <= kLast; frame += step) {
            frames += (frame == step ? "" : ",") + std::to_string(frame);
        }
        return frames;
    };
    const std::string script = "2 A\n3\n" + std::to_string(kLast) + " QUIT\n";
    const TempFolder every("every-frame");
    // With the exit listed, every picture is kept as it is shown.
    ASSERT_EQ(run(script, {listed(1) + ",exit", "CHIP8_CAPTURE_DIR=" + every.path().string()}).status, 0);
    for (const int step : {2, 3, 5, 7}) {
        ASSERT_EQ(run(script, {listed(step), captureSettings()}).status, 0) << step;
        for (int frame = step; frame <= kLast; frame += step) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", frame);
            const std::string capture = readFile(root / name);
            EXPECT_FALSE(capture.empty()) << name;
            EXPECT_EQ(capture, readFile(every.path() / name)) << name << ", every " << step << " frames";
        }
    }
}

// Captures listed past the end of the run are named in one line, and the run keeps its status: a
// scripted quit, and a ROM that does not load.
TEST_F(Program, CapturesListedPastTheEndAreNamed) {
    addRom("spin.ch8", {0x1200});
    ChildRun outcome = run("5 A\n6\n40 QUIT\n", {"CHIP8_CAPTURE_FRAMES=3,100000,40000", captureSettings()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "chip8: the run ended before the captures of frames 40000, 100000\n");
    EXPECT_TRUE(fs::exists(root / "frame-000003.png"));

    fs::remove(romFolder / "spin.ch8");
    std::ofstream(romFolder / "big.ch8", std::ios::binary) << std::string(3585, '\x12');
    outcome = run("5 A\n", {"CHIP8_CAPTURE_FRAMES=100000,exit", captureSettings()});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "chip8: the run ended before the capture of frame 100000\n");
}
