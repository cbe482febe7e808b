// What the test folders share: temporary folders, reading a file whole, and running a program as a
// child process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it holds when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "chip8-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

struct ChildRun {
    bool exited = false; // ended by exit, not killed by a signal
    int status = -1;     // the exit status as a shell sees it: 0 to 255, or 128 + the signal
    std::string out;     // what it wrote to standard output
    std::string err;     // and to standard error
};

struct ChildOptions {
    std::vector<int> closedStreams;          // standard streams (0, 1, 2) that it starts without
    std::function<void(pid_t)> whileRunning; // called once it has started; the run then waits for its end
};

// Runs args[0] with the arguments after it, in folder dir (the test's own when empty), with standard
// input from /dev/null. Its environment is the test's own without any CHIP8_ setting, changed by
// `settings`: NAME=value replaces the inherited value of NAME, a NAME alone removes it.
ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& settings = {},
                  const std::filesystem::path& dir = {}, const ChildOptions& options = {});
