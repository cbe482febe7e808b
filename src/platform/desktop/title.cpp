/*
 * Holds one title for windows that have none: the program's name alone until rememberRom puts a
 * name before it.
 */
#include "title.h"

#include "visible.h"

#include <SDL.h>

#include <string>
#include <string_view>

namespace {

std::string g_title = kProgramName;

} // namespace

void rememberRom(const char* text) {
    const std::string_view path(text);
    const std::size_t slash = path.rfind('/');
    // In "roms/pong" the slash is at 4, so the name starts at 5.
    g_title = visibleUtf8(slash == std::string_view::npos ? path : path.substr(slash + 1)) + " - " + kProgramName;
}

void nameUntitledWindow(SDL_Window* window) {
    if (SDL_GetWindowTitle(window)[0] == '\0') {
        SDL_SetWindowTitle(window, g_title.c_str());
    }
}
