// What the picker program writes, captures and console text, where the names it writes are taken by
// links, FIFOs and folders, and where the disk runs out of room.
#include "support/child_process.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PickerOutput : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "card/switch/roms/chip8");
        std::ofstream(dir / "card/switch/roms/chip8/only.ch8") << "rom";
        std::ofstream(dir / "script.txt") << "10 DDOWN\n14\n400 A\n";
        std::ofstream(dir / "victim.txt") << "keep";
    }

    // The picker program in dir, ended by timeout if it waits for good; `extra` adds settings.
    ChildRun runPicker(const std::vector<std::string>& extra, const std::string& limit = {}) const {
        std::vector<std::string> settings = {"CHIP8_SDCARD=card", "CHIP8_VIRTUAL_CLOCK=1",
                                             "CHIP8_INPUT_SCRIPT=script.txt"};
        settings.insert(settings.end(), extra.begin(), extra.end());
        std::vector<std::string> command = {"/usr/bin/timeout", "20"};
        if (!limit.empty()) {
            command.insert(command.end(), {"/usr/bin/prlimit", limit});
        }
        command.push_back(PICKER_RUN);
        return runChild(command, settings, dir.path());
    }

    // The names in `folder` other than those of PNG files that load whole.
    static std::vector<std::string> notWholeCaptures(const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (loadPicture(entry.path()).width == 0 || entry.path().extension() != ".png") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    TempFolder dir{"picker-output"};
};

// A name the program writes that is taken by a link, a FIFO or a folder: refused with one line and
// status 2, at once, and nothing is written through it. A character device takes the console text.
TEST_F(PickerOutput, NamesTakenByLinksFifosAndFoldersAreRefused) {
    const struct {
        std::string name; // what is made in dir: "link" to victim.txt, "fifo" or "folder"
        std::string kind;
        std::string setting;
        int status;
        std::string line;
    } cases[] = {
        {"frame-000005.png", "link", "CHIP8_CAPTURE_FRAMES=5", 2,
         "chip8: cannot write the capture ./frame-000005.png: not a regular file\n"},
        {"exit.png", "fifo", "CHIP8_CAPTURE_FRAMES=exit", 2,
         "chip8: cannot write the capture ./exit.png: not a regular file\n"},
        {"frame-000005.png", "folder", "CHIP8_CAPTURE_FRAMES=5", 2,
         "chip8: cannot write the capture ./frame-000005.png: not a regular file\n"},
        {"console.txt", "link", "CHIP8_CONSOLE_TEXT=console.txt", 2,
         "chip8: CHIP8_CONSOLE_TEXT: console.txt is a symbolic link\n"},
        {"console.txt", "fifo", "CHIP8_CONSOLE_TEXT=console.txt", 2,
         "chip8: CHIP8_CONSOLE_TEXT: console.txt is neither a regular file nor a character device\n"},
        {"console.txt", "folder", "CHIP8_CONSOLE_TEXT=console.txt", 2,
         "chip8: CHIP8_CONSOLE_TEXT: console.txt is neither a regular file nor a character device\n"},
        {"", "", "CHIP8_CONSOLE_TEXT=/dev/null", 0, ""},
    };
    for (const auto& c : cases) {
        const fs::path taken = dir / c.name;
        if (c.kind == "link") {
            fs::create_symlink(dir / "victim.txt", taken);
        } else if (c.kind == "fifo") {
            ASSERT_EQ(mkfifo(taken.c_str(), 0644), 0) << std::strerror(errno);
        } else if (c.kind == "folder") {
            fs::create_directory(taken);
        }
        const ChildRun r = runPicker({c.setting});
        const std::string what = c.setting + " with a " + c.kind;
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.err, c.line) << what;
        EXPECT_TRUE(readFile(dir / "victim.txt") == "keep") << what << ": the link's target was written";
        if (!c.name.empty()) {
            EXPECT_EQ(fs::symlink_status(taken).type(), c.kind == "link"   ? fs::file_type::symlink
                                                        : c.kind == "fifo" ? fs::file_type::fifo
                                                                           : fs::file_type::directory)
                << what;
            fs::remove(taken);
        }
    }
}

// A write past the file size limit fails as on a full disk (the limit's signal ignored, as the child
// keeps it): the run ends with its line, and neither the capture nor its temporary file is left.
TEST_F(PickerOutput, AFailedCaptureLeavesNothingBehind) {
    fs::create_directory(dir / "captures");
    std::signal(SIGXFSZ, SIG_IGN);
    const ChildRun r = runPicker({"CHIP8_CAPTURE_FRAMES=5", "CHIP8_CAPTURE_DIR=captures"}, "--fsize=1024");
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chip8: cannot write the capture captures/frame-000005.png: File too large\n");
    EXPECT_TRUE(fs::is_empty(dir / "captures"));
}

// On a small file system that fills up partway through a run, every capture left under its name is
// whole, and nothing else is left.
TEST_F(PickerOutput, AFullFileSystemLeavesOnlyWholeCaptures) {
    const fs::path small = dir / "small";
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    const struct Unmount {
        const fs::path& path;
        ~Unmount() { EXPECT_EQ(umount(path.c_str()), 0) << std::strerror(errno); }
    } unmount{small};
    std::string frames;
    for (int frame = 5; frame <= 398; frame += 3) {
        frames += std::to_string(frame) + ",";
    }
    const ChildRun r = runPicker({"CHIP8_CAPTURE_FRAMES=" + frames + "exit", "CHIP8_CAPTURE_DIR=small"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("chip8: cannot write the capture small/frame-") &&
                r.err.ends_with(".png: No space left on device\n"))
        << r.err;
    EXPECT_FALSE(fs::is_empty(small));
    EXPECT_EQ(notWholeCaptures(small), std::vector<std::string>{});
}

} // namespace
