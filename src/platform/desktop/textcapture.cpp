// The console text capture: each text the console shows at a vertical sync, when it changed.
#include "console.h"
#include "desktop.h"
#include "layer.h"
#include "settings.h"

#include <cstdio>

namespace {

bool g_recording = false;
std::vector<ConsoleSnapshot> g_snapshots;
std::string g_lastText;

// Opened is set before the attempt, so a failure is reported once and later calls return null
// without trying again.
FILE* textFile() {
    static bool opened = false;
    static FILE* file = nullptr;
    if (!opened) {
        opened = true;
        file = std::fopen(settings().consoleTextPath.c_str(), "w");
        if (file == nullptr) {
            std::fprintf(stderr, "chip8: cannot write the console text to %s\n",
                         settings().consoleTextPath.c_str());
        }
    }
    return file;
}

} // namespace

void consoleShown(std::int64_t frame) {
    const TextConsole* console = consoleShowing();
    const bool toFile = !settings().consoleTextPath.empty();
    if (console == nullptr || (!g_recording && !toFile)) {
        return;
    }
    std::string text = console->Text();
    // The file and the recording share this last text: one already written to the file is not
    // recorded when recording starts while it still shows.
    if (text == g_lastText) {
        return;
    }
    g_lastText = text;
    if (FILE* file = toFile ? textFile() : nullptr) {
        std::fprintf(file, "--- frame %lld\n%s", static_cast<long long>(frame), text.c_str());
        // Flushed each time, so that the texts so far are in the file even if the program is
        // killed.
        std::fflush(file);
    }
    if (g_recording) {
        g_snapshots.push_back({frame, std::move(text)});
    }
}

// Turning recording off keeps the snapshots, and turning it on again adds to them.
void desktopRecordConsole(bool on) {
    g_recording = on;
}
const std::vector<ConsoleSnapshot>& desktopConsoleSnapshots() {
    return g_snapshots;
}
