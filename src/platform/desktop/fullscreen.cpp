#include "fullscreen.h"

#include "fitted.h"
#include "manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <utility>

namespace {

bool g_fullscreen = true;
bool g_chosen = false; // F11 was pressed: from then on every window shown takes the mode chosen
// F11 read the mode the window was shown in: it switches from that one, also where SDL has the window
// in the mode chosen already, as the window manager changed it on its own.
bool g_fromShown = false;
// The window was put into a window under a manager, whose frame comes later: once its size is known,
// the window is fitted again, frame and all.
bool g_fitPending = false;
int g_windowedWidth = 1280;
int g_windowedHeight = 720;

// The picture shown before the last change of mode, kept until the program draws another, and the
// window size it was last shown again at.
SDL_Surface* g_picture = nullptr;
int g_shownWidth = 0;
int g_shownHeight = 0;

// Where a surface of the window shows its 16:9 picture: both loops place it so, with bars of its
// background around it.
SDL_Rect pictureIn(const SDL_Surface* surface) {
    return fitted(16, 9, SDL_Rect{0, 0, surface->w, surface->h});
}

// Marks a window made to cover the display without SDL's full screen, where no window manager runs: it
// is shown full screen until it leaves it.
constexpr const char* kCoversDisplay = "covers the display";

// The frame a window manager puts around the window, as far as SDL knows it yet: none where it knows
// none.
struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

Borders bordersOf(SDL_Window* window) {
    Borders b;
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) {
        b = Borders{};
    }
    return b;
}

// Without a window manager nothing gives a window its windowed size back, and one made 0 x 0 for full
// screen has none: it is set here. The window, with its frame, is no larger than the display's usable
// area and centred in it.
void placeWindowed(SDL_Window* window) {
    const int display = SDL_GetWindowDisplayIndex(window);
    const Borders b = bordersOf(window);
    SDL_Rect room{};
    if (SDL_GetDisplayUsableBounds(display, &room) != 0) {
        SDL_GetDisplayBounds(display, &room);
    }
    const SDL_Rect inside{room.x + b.left, room.y + b.top, room.w - b.left - b.right,
                          room.h - b.top - b.bottom};
    SDL_Rect size{0, 0, g_windowedWidth, g_windowedHeight};
    if (size.w > inside.w || size.h > inside.h) {
        size = fitted(size.w, size.h, SDL_Rect{0, 0, inside.w, inside.h});
    }
    SDL_SetWindowSize(window, size.w, size.h);
    SDL_SetWindowPosition(window, inside.x + (inside.w - size.w) / 2, inside.y + (inside.h - size.h) / 2);
}

// Through SDL, or where SDL has the window in that mode already, by asking the window manager.
void setFullscreen(SDL_Window* window, bool on, bool sdlHasIt) {
    if (sdlHasIt) {
        askManagerFullscreen(window, on);
    } else {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

// Into the mode chosen.
void switchMode(SDL_Window* window, bool sdlHasIt) {
    if (g_fullscreen) {
        SDL_GetWindowSize(window, &g_windowedWidth, &g_windowedHeight);
        g_fitPending = false;
        setFullscreen(window, true, sdlHasIt);
        return;
    }
    setFullscreen(window, false, sdlHasIt);
    SDL_SetWindowData(window, kCoversDisplay, nullptr);
    SDL_SetWindowResizable(window, SDL_TRUE);
    placeWindowed(window);
    g_fitPending = managerRuns(window);
}

// Once the manager's frame around a window that was just put into one is known: the window fitted
// again with it. True when it was.
bool fitToFrame(SDL_Window* window) {
    if (!g_fitPending) {
        return false;
    }
    const Borders b = bordersOf(window);
    if (b.top + b.left + b.bottom + b.right == 0) {
        return false;
    }
    g_fitPending = false;
    placeWindowed(window);
    return true;
}

// Shows the kept picture fitted to the window's size: a ROM may draw nothing for a long time. The
// bars take the colour of the old picture's corner, the background.
void showAgain(SDL_Window* window) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (shown == nullptr || g_picture == nullptr) {
        return;
    }
    std::uint32_t corner = 0;
    SDL_LockSurface(g_picture);
    SDL_memcpy(&corner, g_picture->pixels, g_picture->format->BytesPerPixel);
    SDL_UnlockSurface(g_picture);
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    SDL_GetRGB(corner, g_picture->format, &r, &g, &b);
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, r, g, b));
    SDL_Rect from = pictureIn(g_picture);
    SDL_Rect to = pictureIn(shown);
    if (from.w > 0 && to.w > 0) {
        SDL_BlitScaled(g_picture, &from, shown, &to);
    }
    SDL_UpdateWindowSurface(window);
    SDL_GetWindowSize(window, &g_shownWidth, &g_shownHeight);
}

// The last window whose X window was checked, and where SDL had it then: a round trip to the X
// server at every frame is spared while that stays. The window carries a mark, as a new window may get
// the same ID and memory from SDL, and must be checked.
constexpr const char* kChecked = "place checked";
SDL_Rect g_checkedPlace{};

// SDL makes an X window full screen by asking the window manager, then reports the display's size
// whether or not one answered. With none, the X window keeps the size it was made with (1 x 1 for
// one made 0 x 0) while SDL draws for the whole display, so the screen stays black. Where no client
// manages the root window, the X window is moved and sized to where SDL has it.
bool placeUnmanaged(SDL_Window* window) {
    const XWindowRef x = xWindowOf(window);
    if (x.display == nullptr) {
        return false;
    }
    SDL_Rect want{};
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &want);
    } else {
        SDL_GetWindowPosition(window, &want.x, &want.y);
        SDL_GetWindowSize(window, &want.w, &want.h);
    }
    if (SDL_GetWindowData(window, kChecked) != nullptr && SDL_RectEquals(&want, &g_checkedPlace)) {
        return false;
    }
    SDL_SetWindowData(window, kChecked, &g_checkedPlace);
    g_checkedPlace = want;
    XWindowAttributes now{};
    XGetWindowAttributes(x.display, x.window, &now);
    if ((now.x == want.x && now.y == want.y && now.width == want.w && now.height == want.h) ||
        managerRuns(window)) {
        return false;
    }
    XMoveResizeWindow(x.display, x.window, want.x, want.y, static_cast<unsigned>(want.w),
                      static_cast<unsigned>(want.h));
    XSync(x.display, False);
    return true;
}

// Switches the window to the mode chosen, keeping the picture it showed, where F11 has chosen one that
// the window is not in. True when it switched.
bool enterChosenMode(SDL_Window* window) {
    const bool sdlHasIt = ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) == g_fullscreen;
    const bool fromShown = std::exchange(g_fromShown, false);
    if (!g_chosen || (sdlHasIt && !fromShown)) {
        return false;
    }
    SDL_Surface* shown = g_picture == nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (shown != nullptr) {
        g_picture = SDL_ConvertSurface(shown, shown->format, 0);
    }
    switchMode(window, sdlHasIt);
    return true;
}

// A picture is kept, and the window's X window moved or its size is not the one it was last shown at.
bool keptPictureOutdated(SDL_Window* window, bool moved) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return g_picture != nullptr && (moved || width != g_shownWidth || height != g_shownHeight);
}

} // namespace

// On X11 made hidden at the display's place and size first: where no window manager runs, that window is
// shown.
SDL_Window* makeFullScreenWindow(const char* title, int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect display{};
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0 && SDL_GetDisplayBounds(0, &display) == 0) {
        SDL_Window* window = SDL_CreateWindow(title, display.x, display.y, display.w, display.h,
                                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (window != nullptr && !managerRuns(window)) {
            SDL_SetWindowData(window, kCoversDisplay, window);
            SDL_ShowWindow(window);
            return window;
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
    }
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE);
}

void toggleFullscreen(SDL_Window* window) {
    const bool shown = window != nullptr
                           ? SDL_GetWindowData(window, kCoversDisplay) != nullptr || shownFullscreen(window)
                           : g_fullscreen;
    g_fullscreen = !shown;
    g_chosen = true;
    g_fromShown = window != nullptr;
}

bool settleWindow(SDL_Window* window) {
    const bool switched = enterChosenMode(window) || fitToFrame(window);
    const bool moved = placeUnmanaged(window);
    if (switched || keptPictureOutdated(window, moved)) {
        showAgain(window);
        return true;
    }
    if (moved) {
        SDL_UpdateWindowSurface(window); // the picture went to an X window not yet in its place
    }
    return moved;
}

void forgetPicture() {
    SDL_FreeSurface(g_picture);
    g_picture = nullptr;
}

bool pictureKept() {
    return g_picture != nullptr;
}
