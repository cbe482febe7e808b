#include "canvas.h"

#include <SDL.h>

#include <utility>

namespace {

// The canvas begun: written by its thread alone, and read once the thread has been waited for.
struct Making {
    bool begun = false;
    SDL_Thread* thread = nullptr; // null once waited for, or where it was made by the caller
    Canvas canvas;
    std::string error;
    bool made = false;
};

Making g_making;

bool make(Canvas& canvas, std::string& error) {
    if (!loadGlyphs(canvas.glyphs, error)) {
        return false;
    }
    canvas.framebuffer =
        SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas.framebuffer == nullptr) {
        error = std::string("cannot make the framebuffer: ") + SDL_GetError();
        freeCanvas(canvas);
        return false;
    }
    // Opaque throughout, so it is copied rather than blended onto the window.
    SDL_SetSurfaceBlendMode(canvas.framebuffer, SDL_BLENDMODE_NONE);
    SDL_FillRect(canvas.framebuffer, nullptr, SDL_MapRGB(canvas.framebuffer->format, 0, 0, 0));
    return true;
}

int makeBegun(void*) {
    g_making.made = make(g_making.canvas, g_making.error);
    return 0;
}

void waitForCanvas() {
    if (g_making.thread != nullptr) {
        SDL_WaitThread(g_making.thread, nullptr);
        g_making.thread = nullptr;
    }
}

} // namespace

void beginCanvas() {
    if (g_making.begun) {
        return;
    }
    g_making.begun = true;
    g_making.thread = SDL_CreateThread(makeBegun, "canvas", nullptr);
    if (g_making.thread == nullptr) {
        makeBegun(nullptr);
    }
}

bool takeCanvas(Canvas& canvas, std::string& error) {
    beginCanvas();
    waitForCanvas();
    const bool made = g_making.made;
    canvas = std::exchange(g_making.canvas, Canvas{});
    error = std::move(g_making.error);
    g_making = Making{};
    return made;
}

void dropCanvas() {
    if (g_making.begun) {
        waitForCanvas();
        freeCanvas(g_making.canvas);
        g_making = Making{};
    }
}

void freeCanvas(Canvas& canvas) {
    freeGlyphs(canvas.glyphs);
    SDL_FreeSurface(canvas.framebuffer);
    canvas.framebuffer = nullptr;
}
