// Child processes for the tests and the benchmarks, all started one way: a program with a clean
// environment and its output captured, or a part of the test itself in a process of its own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

struct ChildRun {
    bool exited = false; // ended by exit, not killed by a signal
    int status = -1;     // the exit status as a shell sees it: 0 to 255, or 128 + the signal
    std::string out;     // what it wrote to standard output
    std::string err;     // and to standard error
};

struct ChildOptions {
    std::vector<int> closedStreams;          // standard streams (0, 1, 2) that it starts without
    std::function<void(pid_t)> whileRunning; // runChild calls it once the child has started, then waits
    bool passOutput = false;                 // its output and errors go where the caller's go, uncaptured
    bool endsWithCaller = false;             // it is sent SIGTERM should the calling thread end first
};

// A child process, started when made. Going out of scope, it is sent SIGTERM if it still runs, and
// waited for.
class Child {
public:
    // Runs args[0] (looked up in PATH when it holds no slash) with the arguments after it, in folder
    // dir (the caller's own when empty), with standard input from /dev/null. Its environment is the
    // caller's own without any CHIP8_ setting, changed by `settings`: NAME=value replaces the inherited
    // value of NAME, a NAME alone removes it. One that cannot be started exits with 127.
    explicit Child(const std::vector<std::string>& args, const std::vector<std::string>& settings = {},
                   const std::filesystem::path& dir = {}, const ChildOptions& options = {});
    // Runs body in a fork of this process, with standard input from /dev/null; what body returns is
    // the exit status.
    explicit Child(const std::function<int()>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    std::optional<ChildRun> ended(); // how it ended, once it has; never waits
    ChildRun wait();

private:
    void finish(int wstatus);

    TempFolder output_{"chip8-child"};
    std::string outPath_ = (output_ / "out").string();
    std::string errPath_ = (output_ / "err").string();
    bool captured_ = true;
    pid_t pid_ = -1;
    std::optional<ChildRun> run_;
};

ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& settings = {},
                  const std::filesystem::path& dir = {}, const ChildOptions& options = {});

// Runs body in a process of its own, as Child does, and waits for its end: for code that changes the
// process for good, such as a signal that ends it, or state that only a fresh process has.
ChildRun runInChild(const std::function<int()>& body);
