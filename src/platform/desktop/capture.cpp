// What is on screen at each vertical sync: the PNG captures of chosen frames and at exit.
#include "clock.h"
#include "desktop.h"
#include "layer.h"
#include "settings.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::size_t g_nextCapture = 0;
SDL_Surface* g_lastShown = nullptr;
bool g_shownSinceExitCapture = false;
void (*g_frameHook)(std::int64_t) = nullptr;

void save(SDL_Surface* picture, const std::string& name) {
    const std::string path = settings().captureDir + "/" + name;
    if (IMG_SavePNG(picture, path.c_str()) != 0) {
        std::fprintf(stderr, "chip8: cannot write the capture %s: %s\n", path.c_str(), IMG_GetError());
    }
}

void keep(SDL_Surface* shown) {
    if (g_lastShown == nullptr || g_lastShown->w != shown->w || g_lastShown->h != shown->h ||
        g_lastShown->format->format != shown->format->format) {
        SDL_FreeSurface(g_lastShown);
        g_lastShown = SDL_ConvertSurface(shown, shown->format, 0);
        return;
    }
    SDL_LockSurface(shown);
    const int rowBytes = shown->w * shown->format->BytesPerPixel;
    for (int y = 0; y < shown->h; ++y) {
        std::memcpy(static_cast<char*>(g_lastShown->pixels) + y * g_lastShown->pitch,
                    static_cast<const char*>(shown->pixels) + y * shown->pitch,
                    static_cast<std::size_t>(rowBytes));
    }
    SDL_UnlockSurface(shown);
}

} // namespace

void vsyncShown(SDL_Surface* shown) {
    const std::int64_t frame = clockNextTick();
    pumpEvents();
    const Settings& s = settings();
    while (g_nextCapture < s.captureFrames.size() && s.captureFrames[g_nextCapture] <= frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png",
                      static_cast<long long>(s.captureFrames[g_nextCapture]));
        if (shown != nullptr) {
            save(shown, name);
        }
        ++g_nextCapture;
    }
    if (s.captureAtExit && shown != nullptr) {
        keep(shown);
        g_shownSinceExitCapture = true;
    }
    consoleShown(frame);
    if (g_frameHook != nullptr) {
        g_frameHook(frame);
    }
}

void writeExitCapture() {
    if (g_lastShown != nullptr && g_shownSinceExitCapture) {
        save(g_lastShown, "exit.png");
        g_shownSinceExitCapture = false;
    }
}

void afterPresent(SDL_Renderer* renderer) {
    SDL_Window* window = renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr;
    vsyncShown(window != nullptr ? SDL_GetWindowSurface(window) : nullptr);
}

void desktopSetFrameHook(void (*hook)(std::int64_t frame)) {
    g_frameHook = hook;
}
