// The picker as a whole program, set up through the desktop layer's environment settings only.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the picker program in dir with the given settings; its output files land in dir.
Outcome runPicker(const fs::path& dir, const std::string& settings) {
    const std::string command =
        "cd '" + dir.string() + "' && env " + settings + " '" PICKER_RUN "' >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
}

class PickerRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/picker-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "card/switch/roms/chip8");
        std::ofstream(dir / "card/switch/roms/chip8/only.ch8") << "rom";
        std::ofstream(dir / "script.txt") << "# one press of down, then A\n10 DDOWN\n14\n30 A # choose\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

const std::string kSettings = "CHIP8_SDCARD=card CHIP8_VIRTUAL_CLOCK=1 CHIP8_INPUT_SCRIPT=script.txt "
                              "CHIP8_CAPTURE_FRAMES=5,exit CHIP8_CONSOLE_TEXT=console.txt";

TEST_F(PickerRun, SettingsDriveARunAndItsCapturesRepeatExactly) {
    std::string first[3];
    for (int run = 0; run < 2; ++run) {
        const Outcome r = runPicker(dir, kSettings);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "card/switch/roms/chip8/only.ch8\n");
        EXPECT_EQ(r.err, "");
        const std::string files[3] = {slurp(dir / "console.txt"), slurp(dir / "frame-000005.png"),
                                      slurp(dir / "exit.png")};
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
    SDL_Surface* frame = IMG_Load((dir / "frame-000005.png").c_str());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 1024);
    EXPECT_EQ(frame->h, 768);
    SDL_FreeSurface(frame);
}

TEST_F(PickerRun, BadSettingRefusesToStartWithOneLine) {
    std::ofstream(dir / "script.txt") << "10 DDOWN\n20 START\n";
    const Outcome r = runPicker(dir, kSettings);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chip8: input script script.txt, line 2: unknown button \"START\"\n");
    EXPECT_EQ(r.out, "");
}

// A driver that cannot start, and no display at all (where SDL would fall back to running without
// a screen). Other lines on standard error come from the libraries SDL probes.
TEST_F(PickerRun, NoDisplayIsSaidInOneLine) {
    for (const char* display :
         {"SDL_VIDEODRIVER=none-such", "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY"}) {
        const Outcome r = runPicker(dir, std::string(display) + " " + kSettings);
        EXPECT_EQ(r.status, 1) << display;
        std::istringstream lines(r.err);
        int said = 0;
        for (std::string line; std::getline(lines, line);) {
            said += line.rfind("chip8: cannot open a display: ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(said, 1) << display << ": " << r.err;
        EXPECT_EQ(r.out, "") << display;
    }
}

} // namespace
