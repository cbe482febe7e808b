#include "platform/desktop/events.h"

#include "platform/desktop/pads.h"
#include "platform/desktop/windows.h"

#include <SDL.h>

namespace {

struct EventState {
    bool quit = false;
    bool f11 = false;
};
EventState g_events;

void onKeyDown(const SDL_KeyboardEvent& key) {
    // The key desktop users press to get out ends the program as closing the window does.
    if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        g_events.quit = true;
    }
    // Held down, the key repeats: a repeat would flip the window back and forth.
    if (key.keysym.scancode == SDL_SCANCODE_F11 && key.repeat == 0) {
        g_events.f11 = !g_events.f11;
    }
}

void onWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: g_events.quit = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: windowResized(); break;
    case SDL_WINDOWEVENT_EXPOSED: windowExposed(); break;
    default: break;
    }
}

void handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: g_events.quit = true; break;
    case SDL_KEYDOWN: onKeyDown(event.key); break;
    case SDL_WINDOWEVENT: onWindowEvent(event.window); break;
    case SDL_CONTROLLERDEVICEADDED: controllerAdded(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: controllerRemoved(event.cdevice.which); break;
    default: break;
    }
}

} // namespace

void pumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handle(event);
    }
}

bool quitRequested() {
    return g_events.quit;
}

void requestQuit() {
    g_events.quit = true;
}

bool takeF11() {
    const bool pressed = g_events.f11;
    g_events.f11 = false;
    return pressed;
}
