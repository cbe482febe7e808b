#include "settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

[[noreturn]] void refuse(const std::string& line) {
    std::fprintf(stderr, "chip8: %s\n", line.c_str());
    std::exit(2);
}

void loadScript(const char* path, InputScript& script) {
    std::ifstream file(path);
    if (!file) {
        refuse(std::string("cannot read the input script ") + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!parseInputScript(text.str(), script, error)) {
        refuse(std::string("input script ") + path + ", " + error);
    }
}

void loadCaptures(const char* list, Settings& s) {
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item == "exit") {
            s.captureAtExit = true;
            continue;
        }
        char* end = nullptr;
        const long long frame = std::strtoll(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || frame < 0) {
            refuse("CHIP8_CAPTURE_FRAMES: \"" + item + "\" is neither a frame number nor \"exit\"");
        }
        s.captureFrames.push_back(frame);
    }
    std::sort(s.captureFrames.begin(), s.captureFrames.end());
    s.captureFrames.erase(std::unique(s.captureFrames.begin(), s.captureFrames.end()), s.captureFrames.end());
}

Settings load() {
    Settings s;
    if (const char* v = env("CHIP8_SDCARD")) {
        s.cardFolder = v;
    }
    if (const char* v = env("CHIP8_VIRTUAL_CLOCK")) {
        s.virtualClock = std::string(v) != "0";
    }
    if (const char* v = env("CHIP8_INPUT_SCRIPT")) {
        loadScript(v, s.script);
    }
    if (const char* v = env("CHIP8_CAPTURE_FRAMES")) {
        loadCaptures(v, s);
    }
    if (const char* v = env("CHIP8_CAPTURE_DIR")) {
        s.captureDir = v;
    }
    if (const char* v = env("CHIP8_CONSOLE_TEXT")) {
        s.consoleTextPath = v;
    }
    return s;
}

} // namespace

Settings* g_settings = nullptr;

Settings& loadSettings() {
    static Settings s = load();
    g_settings = &s;
    return s;
}

void desktopSetCardFolder(const char* folder) {
    settings().cardFolder = folder;
}

void desktopUseVirtualClock(bool on) {
    settings().virtualClock = on;
}

bool desktopSetInputScript(const char* text) {
    std::string error;
    if (!parseInputScript(text, settings().script, error)) {
        std::fprintf(stderr, "chip8: input script, %s\n", error.c_str());
        return false;
    }
    return true;
}
