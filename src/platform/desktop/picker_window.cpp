// The picker's terminal, in a window scaled to fit, and standard output directed to the terminal while
// it is up.
#include "platform/desktop/picker_window.h"

#include "common/exit_status.h"
#include "common/fitted.h"
#include "common/screen.h"
#include "platform/desktop/canvas.h"
#include "platform/desktop/failure.h"
#include "platform/desktop/font_file.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/terminal.h"
#include "platform/desktop/testing.h"
#include "platform/desktop/windows.h"

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The runtime's handle on the terminal.
struct PrintConsole {
    Terminal terminal;
};

namespace {

// Everything the picker's window shows, and standard output while it goes to the terminal.
struct Picker {
    Canvas canvas;
    SDL_Surface* scaled = nullptr; // the framebuffer scaled down to the window, reused while its size stays
    PrintConsole console;
    std::uint64_t drawnChanges = 0; // the terminal's count of changes when it was last taken for a picture
    bool pictureChanged = false;    // since it was last shown
    FILE* terminalOut = nullptr;
    FILE* savedStdout = nullptr;
};

Picker g_picker;

Terminal& terminal() {
    return g_picker.console.terminal;
}

bool canvasMade() {
    return g_picker.canvas.glyphs.strip != nullptr;
}

[[noreturn]] void failWithSdlError(const char* what) {
    failRun(kExitNoScreen, std::string(what) + ": " + SDL_GetError());
}

// SDL falls back to a driver without a screen when it finds no display; that is a failure unless
// such a driver was asked for.
bool headlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

bool headlessAsked() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked != nullptr && asked[0] != '\0';
}

// The framebuffer at the size `to` of the window's surface. Scaled down by the nearest neighbour, text
// would lose whole rows and columns of pixels (the bar of an e, a hyphen), so below its own size it is
// filtered; SDL's filter works between surfaces of one 32-bit format, and the result is blitted.
void showFramebufferIn(SDL_Surface* framebuffer, SDL_Surface* shown, SDL_Rect to) {
    if (to.w >= framebuffer->w) {
        SDL_BlitScaled(framebuffer, nullptr, shown, &to);
        return;
    }
    SDL_Surface*& scaled = g_picker.scaled;
    if (scaled == nullptr || scaled->w != to.w || scaled->h != to.h) {
        SDL_FreeSurface(scaled);
        scaled = SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, framebuffer->format->format);
        SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_NONE);
    }
    if (scaled == nullptr || SDL_SoftStretchLinear(framebuffer, nullptr, scaled, nullptr) != 0) {
        SDL_BlitScaled(framebuffer, nullptr, shown, &to);
        return;
    }
    SDL_BlitSurface(scaled, nullptr, shown, &to);
}

// Scaling the picture and sending it to the X server costs far more than the rest of an idle frame:
// it is sent again only when it changed, when the window's surface is a new one (SDL makes another at
// a change of size or mode), and while the picture that F11 kept is shown in place of the terminal's.
// Until then the surface holds what was last sent, which is what each frame records, and what is sent
// again where the window is exposed.
bool pictureNeeded(const SDL_Surface* shown) {
    return g_picker.pictureChanged || !pictureStillOn(shown) || pictureKept();
}

// A font that cannot be read is refused as a bad setting is; it is read before SDL starts, so that the
// refusal needs no display.
void makeCanvasOnce() {
    if (canvasMade()) {
        return;
    }
    TerminalFont font;
    std::string error;
    if (!readTerminalFont(settings().terminalFont, font, error)) {
        failRun(kExitAutomation, error);
    }
    if (!makeCanvas(font, g_picker.canvas, error)) {
        failRun(kExitNoScreen, error);
    }
    g_picker.pictureChanged = true;
}

ssize_t writeToTerminal(void*, const char* bytes, size_t count) {
    terminal().Write(bytes, count);
    return static_cast<ssize_t>(count);
}

void restoreStdout() {
    if (g_picker.terminalOut == nullptr) {
        return;
    }
    std::fclose(g_picker.terminalOut);
    g_picker.terminalOut = nullptr;
    stdout = g_picker.savedStdout;
}

} // namespace

void openPickerWindow() {
    if (shownWindow() != nullptr) {
        return;
    }
    makeCanvasOnce();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failWithSdlError("cannot open a display");
    }
    if (!headlessAsked() && headlessDriver()) {
        SDL_SetError("none found (SDL_VIDEODRIVER=dummy runs without one)");
        failWithSdlError("cannot open a display");
    }
    if (openWindow(kScreenWidth, kScreenHeight) == nullptr) {
        failWithSdlError("cannot open a window");
    }
}

PrintConsole* startTerminal() {
    makeCanvasOnce();
    terminal().Clear();
    if (g_picker.terminalOut == nullptr) {
        cookie_io_functions_t io{nullptr, writeToTerminal, nullptr, nullptr};
        g_picker.terminalOut = fopencookie(nullptr, "w", io);
        if (g_picker.terminalOut != nullptr) {
            std::setvbuf(g_picker.terminalOut, nullptr, _IONBF, 0);
            std::fflush(stdout);
            g_picker.savedStdout = stdout;
            stdout = g_picker.terminalOut;
        }
    }
    return &g_picker.console;
}

void clearTerminal() {
    terminal().Clear();
}

void drawTerminalChanges() {
    if (canvasMade() && g_picker.drawnChanges != terminal().changes) {
        g_picker.drawnChanges = terminal().changes;
        g_picker.pictureChanged = true;
    }
}

// Where the window's surface is the console's screen, the terminal is drawn straight into it: the
// picker then holds no picture of its own beside the window's. At any other size it is drawn into the
// framebuffer at its own size, and scaled from there.
void showFramebuffer() {
    SDL_Window* window = shownWindow();
    SDL_Surface* shown = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (shown == nullptr || !canvasMade() || !pictureNeeded(shown)) {
        return;
    }
    pictureSentTo(shown);
    g_picker.pictureChanged = false;
    forgetPicture();
    if (shown->w == kScreenWidth && shown->h == kScreenHeight) {
        drawTerminal(terminal(), g_picker.canvas.glyphs, shown);
    } else {
        SDL_Surface* framebuffer = canvasFramebuffer(g_picker.canvas);
        if (framebuffer == nullptr) {
            failWithSdlError("cannot make the framebuffer");
        }
        drawTerminal(terminal(), g_picker.canvas.glyphs, framebuffer);
        const SDL_Rect to = fitted(kScreenWidth, kScreenHeight, SDL_Rect{0, 0, shown->w, shown->h});
        if (to.w != shown->w || to.h != shown->h) {
            SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0)); // the bars around the picture
        }
        showFramebufferIn(framebuffer, shown, to);
    }
    SDL_UpdateWindowSurface(window);
}

void closeTerminal() {
    restoreStdout();
    freeCanvas(g_picker.canvas);
    SDL_FreeSurface(g_picker.scaled);
    g_picker.scaled = nullptr;
}

const Terminal* terminalShown() {
    return g_picker.terminalOut != nullptr ? &terminal() : nullptr;
}

std::string desktopTerminalText() {
    return terminal().Text();
}
