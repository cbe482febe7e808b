#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

std::string_view nameOf(std::string_view setting) {
    return setting.substr(0, setting.find('='));
}

// The test's environment without its CHIP8_ settings, each of `settings` applied in turn.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("CHIP8_")) {
            env.emplace_back(*e);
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

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) {
        p.push_back(s.data());
    }
    p.push_back(nullptr);
    return p;
}

} // namespace

ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& settings,
                  const fs::path& dir, const ChildOptions& options) {
    ChildRun run;
    const TempFolder output("chip8-child");
    const std::string outPath = (output / "out").string();
    const std::string errPath = (output / "err").string();
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = childEnvironment(settings);
    const std::vector<char*> argv = pointers(argStrings);
    const std::vector<char*> envp = pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const int fd : options.closedStreams) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    if (!dir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + args[0];
        return run;
    }
    if (options.whileRunning) {
        options.whileRunning(pid);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(wstatus);
    run.status = run.exited ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}
