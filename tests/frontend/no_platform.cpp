// The one platform service that the presenter calls, for a build with no platform layer: it returns at
// once, as on the console, where the present itself waits for the display.
#include "runtime.h"

void afterPresent(SDL_Renderer*) {}
