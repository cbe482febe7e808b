#include "platform/desktop/windows.h"

#include "common/fitted.h"
#include "common/program_name.h"
#include "common/screen.h"
#include "common/visible.h"
#include "platform/desktop/x11.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The border a window manager puts around a window, as far as SDL knows it yet: none where it knows
// none.
struct Border {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// What is known of the window shown.
struct Shown {
    SDL_Window* window = nullptr;
    std::uint32_t id = 0;      // SDL's, which no later window gets while SDL's video runs
    std::uintptr_t number = 0; // this window's among those shown, set on the window too (isShown)
    std::string title;
    // Made to cover the display without SDL's full screen, where no window manager runs: shown full
    // screen until it leaves it.
    bool coversDisplay = false;
    // Put into a window under a manager, whose border comes later: once its size is known, the window
    // is fitted again, border and all.
    bool borderPending = false;
    // Put into the mode F11 chose, once: what the window manager changes on its own after that stands
    // until the next F11 (SDL3 reports such a change as SDL's own mode, SDL2 does not).
    bool choiceTaken = false;
    // The picture shown before the last change of mode, kept until the program draws another, and the
    // window size it was last shown again at.
    SDL_Surface* picture = nullptr;
    int pictureWidth = 0;
    int pictureHeight = 0;
    // The surface the picker's picture was last sent to, until the window's size or mode changes.
    const SDL_Surface* sentTo = nullptr;
    // Where SDL had the X window when it was last checked: a round trip to the X server at every frame
    // is spared while that stays.
    std::optional<SDL_Rect> checkedPlace;
};

// F11's choice, which holds for every window shown from then on: the game's takes the mode that was
// chosen in the picker's.
struct Choice {
    bool made = false; // F11 was pressed: from then on every window shown takes the mode chosen
    bool fullscreen = true;
    // F11 read the mode the window was shown in: it switches from that one, also where SDL has the
    // window in the mode chosen already, as the window manager changed it on its own.
    bool fromShown = false;
    // The size a window leaves full screen at: the one the last window had before it entered it.
    int windowedWidth = kScreenWidth;
    int windowedHeight = kScreenHeight;
};

// The window's changes that SDL's events told of since the last loop check.
struct Changes {
    bool resized = false;
    bool exposed = false;
};

std::optional<Shown> g_shown;
Choice g_choice;
Changes g_changes;
std::string g_romTitle = kProgramName; // the title of the game's window

// A window is the one shown when it carries the shown one's number: once SDL's video has restarted,
// a new window may get the ID an earlier one had, and the address too.
constexpr const char* kShownNumber = "chip8 shown number";
std::uintptr_t g_shownCount = 0;

bool isShown(SDL_Window* window) {
    return g_shown && window == g_shown->window &&
           reinterpret_cast<std::uintptr_t>(SDL_GetWindowData(window, kShownNumber)) == g_shown->number;
}

void forget() {
    if (g_shown) {
        SDL_FreeSurface(g_shown->picture);
        g_shown.reset();
    }
}

Shown& show(SDL_Window* window, const char* title) {
    forget();
    g_shown.emplace();
    g_shown->window = window;
    g_shown->id = SDL_GetWindowID(window);
    g_shown->number = ++g_shownCount;
    SDL_SetWindowData(window, kShownNumber, reinterpret_cast<void*>(g_shown->number));
    g_shown->title = title;
    return *g_shown;
}

bool sdlFullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// As the screen shows it: as its window manager has it where one runs, as SDL has it elsewhere.
bool shownFullscreen(const Shown& shown) {
    return shown.coversDisplay || managerFullscreen(shown.window).value_or(sdlFullscreen(shown.window));
}

bool unmanagedX11(SDL_Window* window) {
    return onX11(window) && !managerRuns(window);
}

// Where no window manager runs, a window is made full screen by covering the display as a plain window:
// SDL's own full screen waits for a manager on some SDLs (over SDL3 a window asked full screen keeps the
// size it was made with), and on the others the X window is left where it was.
void coverDisplay(Shown& shown) {
    SDL_Rect display{};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(shown.window), &display);
    SDL_SetWindowPosition(shown.window, display.x, display.y);
    SDL_SetWindowSize(shown.window, display.w, display.h);
    shown.coversDisplay = true;
}

// Where a surface of the window shows its picture: both loops place it so, with bars of its
// background around it.
SDL_Rect pictureIn(const SDL_Surface* surface) {
    return fitted(kScreenShapeWidth, kScreenShapeHeight, SDL_Rect{0, 0, surface->w, surface->h});
}

Border borderOf(SDL_Window* window) {
    Border b;
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) {
        b = Border{};
    }
    return b;
}

// Without a window manager nothing gives a window its windowed size back, and one made 0 x 0 for full
// screen has none: it is set here. The window, with its border, is no larger than the display's usable
// area and centred in it. True when a border was known.
bool placeWindowed(SDL_Window* window) {
    // SDL learns of the manager's frame, which it also counts in the place it gives a window, from its
    // events alone, and some SDLs read none while they wait on the manager to take a window out of full
    // screen: the window would keep the display's size, framed past its edges, until a later loop check.
    SDL_PumpEvents();
    const int display = SDL_GetWindowDisplayIndex(window);
    const Border b = borderOf(window);
    SDL_Rect room{};
    if (SDL_GetDisplayUsableBounds(display, &room) != 0) {
        SDL_GetDisplayBounds(display, &room);
    }
    const SDL_Rect inside{room.x + b.left, room.y + b.top, room.w - b.left - b.right,
                          room.h - b.top - b.bottom};
    SDL_Rect size{0, 0, g_choice.windowedWidth, g_choice.windowedHeight};
    if (size.w > inside.w || size.h > inside.h) {
        size = fitted(size.w, size.h, SDL_Rect{0, 0, inside.w, inside.h});
    }
    SDL_SetWindowSize(window, size.w, size.h);
    SDL_SetWindowPosition(window, inside.x + (inside.w - size.w) / 2, inside.y + (inside.h - size.h) / 2);
    return b.top + b.left + b.bottom + b.right != 0;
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
void switchMode(Shown& shown, bool sdlHasIt) {
    shown.sentTo = nullptr;
    if (g_choice.fullscreen) {
        SDL_GetWindowSize(shown.window, &g_choice.windowedWidth, &g_choice.windowedHeight);
        shown.borderPending = false;
        if (unmanagedX11(shown.window)) {
            coverDisplay(shown);
        } else {
            setFullscreen(shown.window, true, sdlHasIt);
        }
        return;
    }
    setFullscreen(shown.window, false, sdlHasIt);
    shown.coversDisplay = false;
    SDL_SetWindowResizable(shown.window, SDL_TRUE);
    shown.borderPending = !placeWindowed(shown.window) && managerRuns(shown.window);
}

// Once the manager's border around a window that was just put into one is known: the window fitted
// again with it. True when it was.
bool fitToBorder(Shown& shown) {
    if (!shown.borderPending) {
        return false;
    }
    const Border b = borderOf(shown.window);
    if (b.top + b.left + b.bottom + b.right == 0) {
        return false;
    }
    shown.borderPending = false;
    shown.sentTo = nullptr;
    placeWindowed(shown.window);
    return true;
}

// Shows the kept picture fitted to the window's size: a ROM may draw nothing for a long time. The
// bars take the colour of the old picture's corner, the background.
void showAgain(Shown& shown) {
    SDL_Surface* surface = SDL_GetWindowSurface(shown.window);
    SDL_Surface* picture = shown.picture;
    if (surface == nullptr || picture == nullptr) {
        return;
    }
    std::uint32_t corner = 0;
    SDL_LockSurface(picture);
    SDL_memcpy(&corner, picture->pixels, picture->format->BytesPerPixel);
    SDL_UnlockSurface(picture);
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    SDL_GetRGB(corner, picture->format, &r, &g, &b);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    SDL_Rect from = pictureIn(picture);
    SDL_Rect to = pictureIn(surface);
    if (from.w > 0 && to.w > 0) {
        SDL_BlitScaled(picture, &from, surface, &to);
    }
    SDL_UpdateWindowSurface(shown.window);
    SDL_GetWindowSize(shown.window, &shown.pictureWidth, &shown.pictureHeight);
}

// SDL makes an X window full screen by asking the window manager, then reports the display's size
// whether or not one answered. With none, the X window keeps the size it was made with (1 x 1 for
// one made 0 x 0) while SDL draws for the whole display, so the screen stays black. Where no client
// manages the root window, the X window is moved and sized to where SDL has it.
bool placeUnmanaged(Shown& shown) {
    if (!onX11(shown.window)) {
        return false;
    }
    SDL_Rect want{};
    if (sdlFullscreen(shown.window) || shown.coversDisplay) {
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(shown.window), &want);
    } else {
        SDL_GetWindowPosition(shown.window, &want.x, &want.y);
        SDL_GetWindowSize(shown.window, &want.w, &want.h);
    }
    if (shown.checkedPlace && SDL_RectEquals(&want, &*shown.checkedPlace)) {
        return false;
    }
    shown.checkedPlace = want;
    return placeUnmanagedXWindow(shown.window, want);
}

// Switches the window to the mode chosen, keeping the picture it showed, where F11 has chosen one that
// the window is not in. True when it switched.
bool enterChosenMode(Shown& shown) {
    const bool sdlHasIt = sdlFullscreen(shown.window) == g_choice.fullscreen;
    const bool inIt = (sdlFullscreen(shown.window) || shown.coversDisplay) == g_choice.fullscreen;
    const bool fromShown = std::exchange(g_choice.fromShown, false);
    const bool taken = std::exchange(shown.choiceTaken, g_choice.made);
    if (!g_choice.made || (!fromShown && (taken || inIt))) {
        return false;
    }
    SDL_Surface* surface = shown.picture == nullptr ? SDL_GetWindowSurface(shown.window) : nullptr;
    if (surface != nullptr) {
        shown.picture = SDL_ConvertSurface(surface, surface->format, 0);
    }
    switchMode(shown, sdlHasIt);
    return true;
}

// F11's choice: the other mode than the one the window shown is in, as the screen shows it, or than
// the one chosen last while none is shown.
void chooseOtherMode() {
    SDL_Window* window = shownWindow();
    const bool wasFullscreen = window != nullptr ? shownFullscreen(*g_shown) : g_choice.fullscreen;
    g_choice.fullscreen = !wasFullscreen;
    g_choice.made = true;
    g_choice.fromShown = window != nullptr;
}

// A picture is kept, and the window's X window moved or its size is not the one it was last shown at.
bool keptPictureOutdated(const Shown& shown, bool moved) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(shown.window, &width, &height);
    return shown.picture != nullptr &&
           (moved || width != shown.pictureWidth || height != shown.pictureHeight);
}

} // namespace

// On X11 made hidden at the display's place and size first: where no window manager runs, that window is
// shown.
SDL_Window* openWindow(int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect display{};
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0 && SDL_GetDisplayBounds(0, &display) == 0) {
        SDL_Window* window = SDL_CreateWindow(kProgramName, display.x, display.y, display.w, display.h,
                                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (window != nullptr && !managerRuns(window)) {
            show(window, kProgramName).coversDisplay = true;
            SDL_ShowWindow(window);
            return window;
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
    }
    SDL_Window* window = SDL_CreateWindow(kProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE);
    if (window != nullptr) {
        show(window, kProgramName);
    }
    return window;
}

SDL_Window* takeOnPresented(SDL_Renderer* renderer) {
    SDL_Window* window = renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr;
    if (window != nullptr && !isShown(window)) {
        const char* title = SDL_GetWindowTitle(window);
        Shown& shown = show(window, title[0] == '\0' ? g_romTitle.c_str() : title);
        // Made full screen at the display's size: where no window manager runs, SDL may leave it a plain
        // window of that size (SDL3 waits for a manager to make it full screen), which covers the display.
        shown.coversDisplay = !sdlFullscreen(window) && unmanagedX11(window);
        if (title[0] == '\0') {
            SDL_SetWindowTitle(window, shown.title.c_str());
        }
    }
    forgetPicture();
    return window;
}

void rememberRom(const char* text) {
    const std::string_view path(text);
    const std::size_t slash = path.rfind('/');
    g_romTitle =
        visibleUtf8(slash == std::string_view::npos ? path : path.substr(slash + 1)) + " - " + kProgramName;
}

// Looked up by its ID: the program may have destroyed it, and SDL's video with it.
SDL_Window* shownWindow() {
    SDL_Window* window = g_shown ? SDL_GetWindowFromID(g_shown->id) : nullptr;
    return window != nullptr && isShown(window) ? window : nullptr;
}

void leaveFullscreen() {
    if (g_shown) {
        SDL_SetWindowFullscreen(g_shown->window, 0);
    }
}

bool closeWindow() {
    if (!g_shown) {
        return false;
    }
    const XWindowRef going = watchGoingWindow(g_shown->window);
    SDL_DestroyWindow(g_shown->window);
    forget();
    return endSentToGoneWindow(going);
}

void windowResized() {
    g_changes.resized = true;
    if (g_shown) {
        g_shown->sentTo = nullptr;
    }
}

void windowExposed() {
    g_changes.exposed = true;
}

bool followWindowChanges(bool f11) {
    const Changes changes = std::exchange(g_changes, Changes{});
    if (!f11 && !changes.resized && !changes.exposed) {
        return false;
    }
    if (f11) {
        chooseOtherMode();
    }
    SDL_Window* window = shownWindow();
    if (window == nullptr) {
        return false;
    }
    if (settleWindow(window)) {
        return true;
    }
    if (changes.exposed) {
        // Uncovered: what the window's surface holds is what was last shown, the picker's picture or
        // the game's last present, which may be long ago.
        SDL_UpdateWindowSurface(window);
    }
    return false;
}

bool settleWindow(SDL_Window* window) {
    if (!g_shown || g_shown->window != window) {
        return false;
    }
    Shown& shown = *g_shown;
    const bool switched = enterChosenMode(shown) || fitToBorder(shown);
    const bool moved = placeUnmanaged(shown);
    if (switched || keptPictureOutdated(shown, moved)) {
        showAgain(shown);
        return true;
    }
    if (moved) {
        SDL_UpdateWindowSurface(window); // the picture went to an X window not yet in its place
    }
    return moved;
}

void forgetPicture() {
    if (g_shown) {
        SDL_FreeSurface(g_shown->picture);
        g_shown->picture = nullptr;
    }
}

bool pictureKept() {
    return g_shown && g_shown->picture != nullptr;
}

bool pictureStillOn(const SDL_Surface* surface) {
    return g_shown && g_shown->sentTo == surface;
}

void pictureSentTo(const SDL_Surface* surface) {
    if (g_shown) {
        g_shown->sentTo = surface;
    }
}
