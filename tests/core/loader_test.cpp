// The ROM loader on real files: sizes at and past the limit, every byte value, and paths that are
// not regular files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "core/machine_test.h"
#include "support/child_process.h"
#include "support/wait_until.h"

namespace {

class LoaderTest : public MachineTest {
protected:
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A file of the given size that takes no room on disk.
    std::string SparseFile(const std::string& name, off_t size) {
        const std::string path = dir + "/" + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        return path;
    }

    bool Load(const std::string& path) {
        bool result = false;
        output = CaptureOutput([&] { result = chip8.LoadRom(path); });
        return result;
    }

    bool ProgramAreaIsZero() {
        return std::all_of(memory().begin() + 0x200, memory().end(), [](auto b) { return b == 0; });
    }

    void ExpectRefused(const std::string& path) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Load(path));
        EXPECT_EQ(output, "Loading: " + path + "\nCould not load file.\n");
        EXPECT_TRUE(ProgramAreaIsZero());
    }

    TempFolder folder{"chip8-loader"};
    std::string dir = folder.path().string();
    std::string output;
};

TEST_F(LoaderTest, EmptyFileLoadsNothing) {
    const std::string path = WriteFile("empty.ch8", {});
    EXPECT_TRUE(Load(path));
    EXPECT_EQ(output, "Loading: " + path + "\nSize: 0 bytes \n");
    EXPECT_TRUE(ProgramAreaIsZero());
}

TEST_F(LoaderTest, FullSizeImageFillsMemoryWithEveryByteValue) {
    std::vector<std::uint8_t> image(3584);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7); // all 256 values, 0x0A and 0x0D among them
    }
    const std::string path = WriteFile("full.ch8", image);
    EXPECT_TRUE(Load(path));
    EXPECT_EQ(output, "Loading: " + path + "\nSize: 3584 bytes \n");
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory().begin() + 0x200, memory().end()));
    EXPECT_EQ(pc(), 0x200);
}

TEST_F(LoaderTest, ShortImageLeavesTheRestZero) {
    const std::string path = WriteFile("short.ch8", {0x12, 0x00, 0x0D, 0x0A});
    EXPECT_TRUE(Load(path));
    EXPECT_EQ(memory()[0x200], 0x12);
    EXPECT_EQ(memory()[0x203], 0x0A);
    EXPECT_TRUE(std::all_of(memory().begin() + 0x204, memory().end(), [](auto b) { return b == 0; }));
}

TEST_F(LoaderTest, OneByteTooManyIsRefusedWithItsSize) {
    const std::string path = WriteFile("large.ch8", std::vector<std::uint8_t>(3585, 0xAB));
    EXPECT_FALSE(Load(path));
    EXPECT_EQ(output, "Loading: " + path + "\nSize: 3585 bytes \nError: Rom too large\n");
    EXPECT_TRUE(ProgramAreaIsZero());
}

TEST_F(LoaderTest, SizesPastTwoGibibytesAreRefused) {
    // 4 GiB + 16 would pass as 16 bytes if the size were cut to 32 bits.
    ExpectRefused(SparseFile("2gib.ch8", off_t{1} << 31));
    ExpectRefused(SparseFile("4gib.ch8", (off_t{1} << 32) + 16));
}

TEST_F(LoaderTest, PathsThatAreNotRegularFilesAreRefused) {
    ExpectRefused(dir + "/missing.ch8");
    ExpectRefused("Failed to open dir!");
    ExpectRefused(dir);
    ExpectRefused("/dev/null");

    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ExpectRefused(fifo); // opening it for reading would wait for a writer

    const std::string dangling = dir + "/dangling";
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), dangling.c_str()), 0);
    ExpectRefused(dangling);
}

TEST_F(LoaderTest, SizeThatCannotBeFoundIsRefused) {
    // A kernel text file: regular, but its end cannot be sought.
    if (access("/proc/version", R_OK) != 0) {
        GTEST_SKIP() << "no /proc/version";
    }
    ExpectRefused("/proc/version");
}

TEST_F(LoaderTest, LinkToAFileLoadsTheFile) {
    const std::string target = WriteFile("target.ch8", {0x00, 0xE0});
    const std::string link = dir + "/link.ch8";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(Load(link));
    EXPECT_EQ(memory()[0x201], 0xE0);
}

// A name's control bytes would act on the terminal that shows the Loading line: they are written as
// escapes, while the file opened is the one of exactly those bytes.
TEST_F(LoaderTest, ControlBytesOfThePathAreShownAsEscapes) {
    const std::string path = WriteFile("title\x1b]0;owned\x07\x1b[2J\n.ch8", {0x00, 0xE0});
    EXPECT_TRUE(Load(path));
    EXPECT_EQ(output, "Loading: " + dir + "/title\\x1b]0;owned\\x07\\x1b[2J\\x0a.ch8\nSize: 2 bytes \n");
    EXPECT_EQ(memory()[0x201], 0xE0);
}

TEST_F(LoaderTest, LoadingResetsAMachineThatHasRunAlsoWhenItFails) {
    EXPECT_TRUE(Load(WriteFile("first.ch8", {0x61, 0x07, 0xF1, 0x15, 0x23, 0x00})));
    Program({0xA000, 0xD011, 0xF118}, 0x300);
    chip8.keys[4] = 1;
    Run(6);
    chip8.drawFlag = false;
    ASSERT_EQ(sp(), 1);
    ASSERT_EQ(LitCount(), 4);
    ASSERT_NE(audioTimer(), 0);

    ExpectRefused(dir + "/missing.ch8");
    EXPECT_EQ(pc(), 0x200);
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(sp(), 0);
    EXPECT_EQ(stack()[0], 0);
    EXPECT_EQ(V(1), 0);
    EXPECT_EQ(delayTimer(), 0);
    EXPECT_EQ(audioTimer(), 0);
    EXPECT_EQ(LitCount(), 0);
    EXPECT_EQ(chip8.keys[4], 0);
    EXPECT_TRUE(chip8.drawFlag);
}

// A FIFO swapped in for the file between any check of the path and the open: the loader opens once,
// without waiting, and checks what it opened, so no load can block (the test's time limit would end
// a blocked one) and each either loads the file or refuses.
TEST_F(LoaderTest, AFifoSwappedInForTheFileNeverBlocks) {
    const std::string path = WriteFile("swapped.ch8", {0x12, 0x00});
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) {
            renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
        }
    });
    // 300 loads at least, and on a loaded machine, where the swapper may not run for a while, until
    // both outcomes are seen.
    int loaded = 0;
    int refused = 0;
    for (int i = 0; i < 300 || ((loaded == 0 || refused == 0) && i < 100'000); ++i) {
        testing::internal::CaptureStdout();
        (chip8.LoadRom(path) ? loaded : refused) += 1;
        testing::internal::GetCapturedStdout();
    }
    done = true;
    swapper.join();
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// A FUSE file system (eio_fs.py) mounted on the fixture's folder, whose files fail their reads with
// EIO: at once, or after the first 64 bytes. It needs /dev/fuse, Debian's python3-pyfuse3, and the
// right to mount (root, or fusermount from fuse3); without them the tests are skipped.
class LoaderReadErrorTest : public LoaderTest {
protected:
    void SetUp() override {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/fuse to serve files whose reads fail";
        }
        mountPoint = dir + "/mnt";
        ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
        struct stat parent = {};
        ASSERT_EQ(stat(dir.c_str(), &parent), 0);

        ChildOptions options;
        options.endsWithCaller = true; // a test that dies takes the file system down with it
        daemon = std::make_unique<Child>(std::vector<std::string>{EIO_FS_SCRIPT, mountPoint},
                                         std::vector<std::string>{}, std::filesystem::path{}, options);
        // Mounted once the folder is on another device. A daemon that ends first could not mount, and
        // says why.
        std::optional<ChildRun> ended;
        const bool mounted = waitUntil(
            [&] {
                struct stat mount = {};
                ended = daemon->ended();
                return ended || (stat(mountPoint.c_str(), &mount) == 0 && mount.st_dev != parent.st_dev);
            },
            std::chrono::milliseconds(10));
        if (ended) {
            daemon.reset();
            GTEST_SKIP() << "the FUSE file system could not be mounted (exit status " << ended->status
                         << "): " << ended->err;
        }
        if (!mounted) {
            GTEST_SKIP() << "the FUSE file system was not mounted within 10 s";
        }
    }

    void TearDown() override {
        if (daemon != nullptr) {
            // fusermount -u ends the daemon's loop; SIGTERM does the same where fusermount is missing.
            if (runChild({"fusermount", "-u", mountPoint}).status != 0) {
                kill(daemon->pid(), SIGTERM);
            }
            daemon->wait();
        }
    }

    std::string mountPoint;
    std::unique_ptr<Child> daemon;
};

TEST_F(LoaderReadErrorTest, FileWhoseReadFailsIsRefused) {
    // The partway file's first 64 bytes are 0x00 to 0x3F: none of them may reach memory.
    for (const char* name : {"eio-at-once.ch8", "eio-partway.ch8"}) {
        ExpectRefused(mountPoint + "/" + name);
    }
}

} // namespace
