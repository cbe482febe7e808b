#include "platform/desktop/settings.h"

#include "common/bounded_read.h"
#include "common/exit_status.h"
#include "common/program_name.h"
#include "platform/desktop/failure.h"
#include "platform/desktop/output.h"
#include "platform/desktop/testing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The script file's text: a regular file of at most kLargestSettingFile bytes, opened without blocking, so
// that a FIFO or a device named as the script is refused instead of waited on.
std::string readScript(const std::string& path) {
    // What the file holds, and a byte past it to see a file that changed while it was read.
    std::string text;
    const ReadResult file = readBounded(path.c_str(), kLargestSettingFile, [&](std::int64_t size) {
        text.resize(static_cast<std::size_t>(size) + 1);
        return std::span<char>(text);
    });
    switch (file.outcome) {
    case ReadOutcome::Read: break;
    case ReadOutcome::NotRegularFile:
        failRun(kExitAutomation, "the input script " + path + " is not a regular file");
    case ReadOutcome::TooLarge:
        failRun(kExitAutomation, "the input script " + path + " is larger than " + kLargestSettingFileSize);
    case ReadOutcome::Grew:
    case ReadOutcome::MadeAsRead:
        failRun(kExitAutomation,
                "cannot read the input script " + path + ": " + readOutcomeText(file.outcome));
    default: failRun(kExitAutomation, "cannot read the input script " + path);
    }
    text.resize(file.length);
    return text;
}

void loadScript(const std::string& path, InputScript& script) {
    std::string error;
    if (!parseInputScript(readScript(path), script, error)) {
        failRun(kExitAutomation, "input script " + path + ", " + error);
    }
}

// Items separated by single commas, each a frame number or "exit"; nothing else, not even a space.
void loadCaptures(const std::string& list, Settings& s) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        std::int64_t frame = 0;
        if (item == "exit") {
            s.captureAtExit = true;
        } else if (parseFrame(item, frame)) {
            s.captureFrames.push_back(frame);
        } else {
            failRun(kExitAutomation,
                    "CHIP8_CAPTURE_FRAMES: \"" + item + "\" is neither a frame number nor \"exit\"");
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    std::sort(s.captureFrames.begin(), s.captureFrames.end());
    s.captureFrames.erase(std::unique(s.captureFrames.begin(), s.captureFrames.end()), s.captureFrames.end());
}

bool writableFolder(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// A folder as a path prefix, to be followed by "/switch/...": without the slashes it may end with.
std::string asRoot(std::string folder) {
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

Settings load() {
    Settings s;
    if (const char* v = env("CHIP8_SDCARD")) {
        s.sdCardRoot = asRoot(v);
    }
    if (const char* v = env("CHIP8_VIRTUAL_CLOCK")) {
        const std::string value = v;
        if (value != "0" && value != "1") {
            failRun(kExitAutomation, "CHIP8_VIRTUAL_CLOCK: \"" + value + "\" is neither 0 nor 1");
        }
        s.virtualClock = value == "1";
    }
    if (const char* v = env("CHIP8_INPUT_SCRIPT")) {
        loadScript(v, s.script);
    }
    if (const char* v = env("CHIP8_CAPTURE_FRAMES")) {
        loadCaptures(v, s);
    }
    const char* captureDir = env("CHIP8_CAPTURE_DIR");
    if (captureDir != nullptr) {
        s.captureDir = captureDir;
    }
    if ((captureDir != nullptr || !s.captureFrames.empty() || s.captureAtExit) &&
        !writableFolder(s.captureDir)) {
        failRun(kExitAutomation,
                "CHIP8_CAPTURE_DIR: " + s.captureDir + " is not a folder that can be written to");
    }
    if (const char* v = env("CHIP8_CONSOLE_FONT")) {
        s.terminalFont = v;
    }
    // Made anew at the start, then appended to through the run.
    if (const char* v = env("CHIP8_CONSOLE_TEXT")) {
        s.terminalTextPath = v;
        std::string error;
        s.terminalText = openTextFile(s.terminalTextPath, error);
        if (s.terminalText == nullptr) {
            failRun(kExitAutomation, "CHIP8_CONSOLE_TEXT: " + error);
        }
    }
    return s;
}

// Under a tight memory limit an allocation can fail while the settings load: that ends the program as a
// bad setting does, in one line, rather than aborting it.
void outOfMemory() {
    char line[96];
    const int length = std::snprintf(line, sizeof line,
                                     "%s: not enough memory to load the automation settings\n", kProgramName);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    std::_Exit(kExitAutomation);
}

Settings loadOrRefuse() {
    const std::new_handler previous = std::set_new_handler(outOfMemory);
    Settings s = load();
    std::set_new_handler(previous);
    return s;
}

} // namespace

Settings& settings() {
    static Settings s = loadOrRefuse();
    return s;
}

void desktopSetSdCardRoot(const char* folder) {
    settings().sdCardRoot = asRoot(folder);
}

void desktopUseVirtualClock(bool on) {
    settings().virtualClock = on;
}

bool desktopSetInputScript(const char* text) {
    std::string error;
    if (!parseInputScript(text, settings().script, error)) {
        sayLine("input script, " + error);
        return false;
    }
    return true;
}
