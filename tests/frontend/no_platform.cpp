// The platform services that the presenter and its tests call, for a build with no platform layer:
// the loop check goes on, and a present returns at once, as on the console, where the present itself
// waits for the display.
#include "platform/api/runtime.h"

bool appletMainLoop() {
    return true;
}

void afterPresent(SDL_Renderer*) {}
