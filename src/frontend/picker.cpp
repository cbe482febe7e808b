#include "frontend/picker.h"

#include "common/program_name.h"
#include "common/visible.h"
#include "platform/api/runtime.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>

namespace {

constexpr int kPathSize = static_cast<int>(kRomPathSize);
constexpr const char* kNoFiles = "Couldn't find any files in that folder!";
constexpr const char* kFailedDir = "Failed to open dir!";

void setText(char* curFile, const char* text) {
    std::snprintf(curFile, kPathSize, "%s", text);
}

// Says once per run that an entry is skipped: the listing is read again at every move.
void reportSkipped(const char* folder, const char* name) {
    static std::set<std::string> reported;
    if (reported.insert(name).second) {
        std::fprintf(stderr, "%s: skipped %s/%s: its path is longer than %d bytes\n", kProgramName,
                     visible(folder).c_str(), visible(name).c_str(), kPathSize - 1);
    }
}

// Whether the entry is offered: not the listing's "." and "..", and its path fits the buffer, so
// that every entry offered can be loaded and no path is ever cut short.
bool offered(const char* folder, const dirent* entry) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    if (std::snprintf(nullptr, 0, "%s/%s", folder, name) >= kPathSize) {
        reportSkipped(folder, name);
        return false;
    }
    return true;
}

dirent* nextOffered(const char* folder, DIR* dir) {
    dirent* entry = readdir(dir);
    while (entry != nullptr && !offered(folder, entry)) {
        entry = readdir(dir);
    }
    return entry;
}

void printHeader() {
    std::printf("\x1b[16;10HSelect a file using the up and down keys.");
    std::printf("\x1b[17;10HPress start to run the rom.");
}

// The buffer's text as it is shown: its control bytes visible, not acted on by the console.
void printSelection(const char* curFile) {
    std::printf("\x1b[18;10H%s", visible(curFile).c_str());
}

} // namespace

std::int32_t getInd(char* curFile, std::int32_t curIndex) {
    char folder[4096];
    const int length = std::snprintf(folder, sizeof folder, "%s/switch/roms/chip8", sdCardRoot());
    DIR* dir = length < static_cast<int>(sizeof folder) ? opendir(folder) : nullptr;
    if (dir == nullptr) {
        setText(curFile, kFailedDir);
        return curIndex;
    }
    dirent* entry = nullptr;
    for (std::int32_t i = 0; i <= curIndex; ++i) {
        entry = nextOffered(folder, dir);
    }
    std::int32_t newIndex = curIndex - 1;
    // The entry's path fits, as nextOffered checked.
    if (entry != nullptr && std::snprintf(curFile, kPathSize, "%s/%s", folder, entry->d_name) < kPathSize) {
        newIndex = curIndex;
    }
    closedir(dir);
    return newIndex;
}

void getFile(char* curFile) {
    gfxInitDefault();
    consoleInit(nullptr);
    printHeader();
    setText(curFile, kNoFiles);
    std::int32_t curIndex = getInd(curFile, 0);
    printSelection(curFile);
    while (appletMainLoop()) {
        hidScanInput();
        const std::uint64_t kDown = hidKeysDown(CONTROLLER_P1_AUTO);
        if ((kDown & KEY_DOWN) != 0) {
            consoleClear();
            printHeader();
            curIndex = getInd(curFile, curIndex + 1);
            printSelection(curFile);
        }
        if ((kDown & KEY_UP) != 0) {
            consoleClear();
            printHeader();
            curIndex = getInd(curFile, curIndex - 1 < 0 ? 0 : curIndex - 1);
            printSelection(curFile);
        }
        if ((kDown & (KEY_A | KEY_PLUS)) != 0) {
            break;
        }
        gfxFlushBuffers();
        gfxSwapBuffers();
        gfxWaitForVsync();
    }
    pickerChose(curFile);
    consoleClear();
    gfxExit();
}
