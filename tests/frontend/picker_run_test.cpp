// The picker as a whole program, set up through the desktop layer's environment settings only.
#include "platform/desktop/settings.h"
#include "support/child_process.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSettings = {
    "CHIP8_SDCARD=card",           "CHIP8_VIRTUAL_CLOCK=1",          "CHIP8_INPUT_SCRIPT=script.txt",
    "CHIP8_CAPTURE_FRAMES=5,exit", "CHIP8_CONSOLE_TEXT=console.txt",
};

class PickerRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "card/switch/roms/chip8");
        std::ofstream(dir / "card/switch/roms/chip8/only.ch8") << "rom";
        std::ofstream(dir / "script.txt") << "# one press of down, then A\n10 DDOWN\n14\n30 A # choose\n";
    }

    // Runs the picker program in dir with kSettings and the extra ones; its output files land in dir.
    ChildRun runPicker(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> settings = kSettings;
        settings.insert(settings.end(), extra.begin(), extra.end());
        return runChild({PICKER_RUN}, settings, dir.path());
    }

    TempFolder dir{"picker-run"};
};

TEST_F(PickerRun, SettingsDriveARunAndItsCapturesRepeatExactly) {
    std::string first[3];
    for (int run = 0; run < 2; ++run) {
        const ChildRun r = runPicker();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "card/switch/roms/chip8/only.ch8\n");
        EXPECT_EQ(r.err, "");
        const std::string files[3] = {readFile(dir / "console.txt"), readFile(dir / "frame-000005.png"),
                                      readFile(dir / "exit.png")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(files[i].empty()) << i;
            if (run == 0) {
                first[i] = files[i];
            } else {
                EXPECT_EQ(files[i], first[i]) << "capture " << i << " differs between two runs";
            }
        }
    }
    const std::string console = first[0];
    EXPECT_EQ(console.rfind("--- frame 1\n", 0), 0U) << console;
    EXPECT_NE(console.find("\n         card/switch/roms/chip8/only.ch8\n"), std::string::npos) << console;

    // The dummy driver's 1024 x 768 desktop: the 1280 x 720 screen scaled to 1024 x 576, centred.
    const Picture frame = loadPicture(dir / "frame-000005.png");
    EXPECT_EQ(frame.width, 1024);
    EXPECT_EQ(frame.height, 768);
}

TEST_F(PickerRun, BadSettingRefusesToStartWithOneLine) {
    std::ofstream(dir / "script.txt") << "10 DDOWN\n20 START\n";
    const ChildRun r = runPicker();
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chip8: input script script.txt, line 2: unknown button \"START\"\n");
    EXPECT_EQ(r.out, "");
}

// Every bad setting is refused at start-up, before a window opens or a file is written: one line on
// standard error naming it, status 2.
TEST_F(PickerRun, EachBadSettingIsRefusedAtStartUp) {
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "huge.txt") << std::string((1 << 20) + 1, '#');
    std::ofstream(dir / "nul.txt") << std::string("5 A\0B\n", 7);
    const struct {
        std::string setting;
        std::string line;
    } cases[] = {
        {"CHIP8_INPUT_SCRIPT=folder", "the input script folder is not a regular file"},
        {"CHIP8_INPUT_SCRIPT=/dev/zero", "the input script /dev/zero is not a regular file"},
        {"CHIP8_INPUT_SCRIPT=huge.txt", "the input script huge.txt is larger than 1 MiB"},
        {"CHIP8_INPUT_SCRIPT=/proc/self/status",
         "cannot read the input script /proc/self/status: a file made as it is read, whose size is not known "
         "beforehand"},
        {"CHIP8_INPUT_SCRIPT=nul.txt", "input script nul.txt, line 1: unknown button \"A\\x00B\""},
        {"CHIP8_VIRTUAL_CLOCK=false", "CHIP8_VIRTUAL_CLOCK: \"false\" is neither 0 nor 1"},
        {"CHIP8_VIRTUAL_CLOCK=2", "CHIP8_VIRTUAL_CLOCK: \"2\" is neither 0 nor 1"},
        {"CHIP8_CAPTURE_FRAMES=+5", "CHIP8_CAPTURE_FRAMES: \"+5\" is neither a frame number nor \"exit\""},
        {"CHIP8_CAPTURE_FRAMES= 5", "CHIP8_CAPTURE_FRAMES: \" 5\" is neither a frame number nor \"exit\""},
        {"CHIP8_CAPTURE_FRAMES=5,,6", "CHIP8_CAPTURE_FRAMES: \"\" is neither a frame number nor \"exit\""},
        {"CHIP8_CAPTURE_FRAMES=5,", "CHIP8_CAPTURE_FRAMES: \"\" is neither a frame number nor \"exit\""},
        {"CHIP8_CAPTURE_FRAMES=9999999999999",
         "CHIP8_CAPTURE_FRAMES: \"9999999999999\" is neither a frame number nor \"exit\""},
        {"CHIP8_CAPTURE_DIR=missing", "CHIP8_CAPTURE_DIR: missing is not a folder that can be written to"},
        {"CHIP8_CAPTURE_DIR=script.txt",
         "CHIP8_CAPTURE_DIR: script.txt is not a folder that can be written to"},
        {"CHIP8_CONSOLE_TEXT=missing/console.txt", "CHIP8_CONSOLE_TEXT: cannot create missing/console.txt"},
    };
    for (const auto& c : cases) {
        const ChildRun r = runPicker({c.setting});
        EXPECT_EQ(r.status, 2) << c.setting;
        EXPECT_EQ(r.err, "chip8: " + c.line + "\n") << c.setting;
        EXPECT_EQ(r.out, "") << c.setting;
        EXPECT_FALSE(fs::exists(dir / "frame-000005.png")) << c.setting;
    }
}

// A capture that cannot be written during the run ends it, said in one line, with status 2: a
// capture past the file size limit (as on a full disk), console text on a full device.
TEST_F(PickerRun, AFailedCaptureEndsTheRun) {
    std::signal(SIGXFSZ, SIG_IGN); // kept by the child: a write past the limit fails instead
    std::vector<std::string> settings = kSettings;
    settings.push_back("CHIP8_CONSOLE_TEXT=");
    const ChildRun capture = runChild({"/usr/bin/prlimit", "--fsize=1024", PICKER_RUN}, settings, dir.path());
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(capture.status, 2);
    EXPECT_EQ(capture.err, "chip8: cannot write the capture ./frame-000005.png: File too large\n");

    const ChildRun text = runPicker({"CHIP8_CONSOLE_TEXT=/dev/full"});
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, "chip8: cannot write the console text to /dev/full: No space left on device\n");
}

// The number of lines in a run's standard error.
int linesOf(const std::string& err) {
    int lines = 0;
    for (const char c : err) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines + (err.empty() || err.back() == '\n' ? 0 : 1);
}

// A driver that cannot start, and no display at all (where SDL would fall back to running without
// a screen), with no XDG_RUNTIME_DIR, so that the Wayland display SDL looks for cannot be reached:
// standard error holds the program's one line, and none of the libraries SDL probes.
TEST_F(PickerRun, NoDisplayIsSaidInOneLine) {
    const std::vector<std::vector<std::string>> displays = {
        {"SDL_VIDEODRIVER=none-such"},
        {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
    };
    for (const std::vector<std::string>& display : displays) {
        const ChildRun r = runPicker(display);
        EXPECT_EQ(r.status, 1) << display[0];
        EXPECT_TRUE(r.err.starts_with("chip8: cannot open a display: ")) << display[0] << ": " << r.err;
        EXPECT_EQ(linesOf(r.err), 1) << display[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << display[0];
    }
}

// A font that cannot be read ends the start at once, before a display is looked for, in one line that
// names it and says why, with status 2: a FIFO (run under timeout, so that a start that waits on it is
// ended), what is no file at all, and a file that is no font. Nothing is written to standard output.
TEST_F(PickerRun, AFontThatCannotBeReadIsOneLineWithItsReason) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("nowhere", dir / "dangling");
    std::ofstream(dir / "text.psf") << "not a font";
    std::ofstream(dir / "huge.psf") << std::string((1 << 20) + 1, '\0');
    std::ofstream(dir / "cut.psf.gz") << readFile(kTerminalFontFile).substr(0, 100);
    ASSERT_EQ(
        runChild({"sh", "-c", "head -c 2000000 /dev/zero | gzip -c > bomb.psf.gz"}, {}, dir.path()).status,
        0);
    const struct {
        std::string font;
        std::string reason;
    } cases[] = {
        {"fifo", "not a regular file"},
        {"folder", "not a regular file"},
        {"dangling", "No such file or directory"},
        {"/dev/zero", "not a regular file"},
        {"text.psf", "not a PSF font"},
        {"huge.psf", "larger than 1 MiB"},
        {"cut.psf.gz", "its compressed data is cut short"},
        {"bomb.psf.gz", "larger than 1 MiB uncompressed"},
    };
    const std::vector<std::vector<std::string>> displays = {
        {}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}};
    for (const auto& c : cases) {
        for (const std::vector<std::string>& display : displays) {
            std::vector<std::string> settings = kSettings;
            settings.insert(settings.end(), display.begin(), display.end());
            settings.push_back("CHIP8_CONSOLE_FONT=" + c.font);
            const ChildRun r = runChild({"timeout", "-k", "2", "10", PICKER_RUN}, settings, dir.path());
            EXPECT_EQ(r.status, 2) << c.font << (display.empty() ? "" : ", no display");
            EXPECT_EQ(r.err, "chip8: cannot read the console font " + c.font + ": " + c.reason + "\n")
                << c.font;
            EXPECT_EQ(r.out, "") << c.font;
        }
    }
}

// A file its user may not read; root may read any, so this is for others alone.
TEST_F(PickerRun, AFontThatMayNotBeReadSaysSo) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may read any file";
    }
    std::ofstream(dir / "locked.psf") << readFile(kTerminalFontFile);
    fs::permissions(dir / "locked.psf", fs::perms::none);
    const ChildRun r = runPicker({"CHIP8_CONSOLE_FONT=locked.psf"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chip8: cannot read the console font locked.psf: Permission denied\n");
}

// Under any limit of its address space that lets it load, the start either runs or ends in one line at
// most, with one of the program's own statuses: never a crash. Below the limits swept, the dynamic
// loader cannot map the program's libraries. Where SDL2 is sdl2-compat, which loads SDL3 itself as
// the program is loaded and aborts where it cannot, that is the same failure, from another loader.
TEST_F(PickerRun, UnderAnyMemoryLimitTheStartEndsInOneLineAtMost) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer maps its memory at its own pace";
#endif
#endif
    int loaded = 0;
    for (int kib = 16000; kib <= 72000; kib += 2000) {
        const ChildRun r = runChild({"/usr/bin/prlimit", "--as=" + std::to_string(kib * 1024), PICKER_RUN},
                                    kSettings, dir.path());
        if ((r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos) ||
            (r.status == 128 + SIGABRT && r.err.find("Failed loading SDL3 library") != std::string::npos)) {
            continue;
        }
        ++loaded;
        EXPECT_TRUE(r.exited) << kib << " KiB: killed by signal " << r.status - 128;
        EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << kib << " KiB: status " << r.status;
        EXPECT_LE(linesOf(r.err), 1) << kib << " KiB: " << r.err.substr(0, 300);
    }
    EXPECT_GE(loaded, 15);
}

} // namespace
