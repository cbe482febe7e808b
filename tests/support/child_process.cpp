#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Without an '=', find gives npos and the whole string is the name.
std::string_view nameOf(std::string_view setting) {
    return setting.substr(0, setting.find('='));
}

// The environment this process was started with, without its CHIP8_ settings, each of `settings`
// applied in turn. Not the one it has now: the SDL it loaded may have added to it (sdl2-compat copies
// SDL2's settings under SDL3's names, SDL_VIDEO_DRIVER for SDL_VIDEODRIVER), and a copy a child
// inherits would still choose what the setting that the test took away chose.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    std::ifstream started("/proc/self/environ", std::ios::binary);
    for (std::string e; std::getline(started, e, '\0');) {
        if (!e.starts_with("CHIP8_")) {
            env.push_back(e);
        }
    }
    for (const std::string& s : settings) {
        std::erase_if(env, [&](const std::string& e) { return nameOf(e) == nameOf(s); });
        if (s.find('=') != std::string::npos) {
            env.push_back(s);
        }
    }
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged; exec
// needs the null at the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) {
        p.push_back(s.data());
    }
    p.push_back(nullptr);
    return p;
}

// In the child, between fork and exec, where only calls that are safe there may be made: the file at
// path opened as stream fd.
void openAs(int fd, const char* path, int flags) {
    const int opened = open(path, flags, 0644);
    // If stream fd was closed, open may return that very number, and closing it would undo the
    // redirection.
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC;

} // namespace

Child::Child(const std::vector<std::string>& args, const std::vector<std::string>& settings,
             const fs::path& dir, const ChildOptions& options)
    : captured_(!options.passOutput) {
    // Everything that allocates is built before the fork, as the child may not allocate between
    // fork and exec.
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = childEnvironment(settings);
    const std::vector<char*> argv = pointers(argStrings);
    const std::vector<char*> envp = pointers(envStrings);
    const std::string cannotStart = "cannot start " + args.front() + "\n";
    const std::string folder = dir.string();
    const pid_t caller = getpid();

    std::fflush(nullptr); // or what the caller has buffered would be written twice
    pid_ = fork();
    // Also taken when fork fails with -1, which wait() reports as "cannot fork".
    if (pid_ != 0) {
        return;
    }
    // The death signal covers only a caller that dies after this call; a changed parent pid shows
    // it died before.
    if (options.endsWithCaller && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != caller)) {
        _exit(127);
    }
    openAs(0, "/dev/null", O_RDONLY);
    if (captured_) {
        openAs(1, outPath_.c_str(), kWriteFlags);
        openAs(2, errPath_.c_str(), kWriteFlags);
    }
    // Closed after the redirections, which would otherwise open these streams again.
    for (const int fd : options.closedStreams) {
        close(fd);
    }
    if (folder.empty() || chdir(folder.c_str()) == 0) {
        // Returns only on failure; the lines below then report it with status 127.
        execvpe(argv[0], argv.data(), envp.data());
    }
    const ssize_t ignored = write(2, cannotStart.data(), cannotStart.size());
    static_cast<void>(ignored);
    _exit(127);
}

Child::Child(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ != 0) {
        return;
    }
    openAs(0, "/dev/null", O_RDONLY);
    openAs(1, outPath_.c_str(), kWriteFlags);
    openAs(2, errPath_.c_str(), kWriteFlags);
    const int status = body();
    // _Exit need not flush stdio, so the body's buffered output is written out first.
    std::fflush(nullptr);
    std::_Exit(status); // nothing of the caller's, such as the test framework's end, runs twice
}

Child::~Child() {
    if (pid_ > 0 && !run_) {
        kill(pid_, SIGTERM);
        wait();
    }
}

void Child::finish(int wstatus) {
    ChildRun run;
    run.exited = WIFEXITED(wstatus);
    // A signal gives 128 plus its number, so SIGTERM (15) reads as 143.
    run.status = run.exited ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (captured_) {
        run.out = readFile(outPath_);
        run.err = readFile(errPath_);
    }
    run_ = run;
}

std::optional<ChildRun> Child::ended() {
    int wstatus = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, leaving run_ empty.
    if (!run_ && pid_ > 0 && waitpid(pid_, &wstatus, WNOHANG) == pid_) {
        finish(wstatus);
    }
    return run_;
}

ChildRun Child::wait() {
    if (pid_ < 0) {
        return {false, -1, "", "cannot fork\n"};
    }
    int wstatus = 0;
    if (!run_) {
        // A signal handled by the caller can interrupt the wait, which is then taken up again.
        while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
        }
        finish(wstatus);
    }
    return *run_;
}

ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& settings,
                  const fs::path& dir, const ChildOptions& options) {
    Child child(args, settings, dir, options);
    // Runs in the caller before the wait; should it throw, the destructor ends the child.
    if (options.whileRunning && child.pid() > 0) {
        options.whileRunning(child.pid());
    }
    return child.wait();
}

ChildRun runInChild(const std::function<int()>& body) {
    return Child(body).wait();
}
