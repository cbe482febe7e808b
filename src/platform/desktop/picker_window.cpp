// The picker's framebuffer and its terminal, in a window scaled to fit, and standard output
// directed to the terminal while it is up.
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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>

struct PrintConsole {
    Terminal text;
};

namespace {

Canvas g_canvas;
SDL_Surface* g_scaled = nullptr; // the framebuffer scaled down to the window, reused while its size stays
PrintConsole g_terminal;
std::uint64_t g_drawnChanges = 0;
bool g_framebufferChanged = false; // since it was last shown
FILE* g_terminalOut = nullptr;
FILE* g_savedStdout = nullptr;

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
void showFramebufferIn(SDL_Surface* shown, SDL_Rect to) {
    if (to.w >= g_canvas.framebuffer->w) {
        SDL_BlitScaled(g_canvas.framebuffer, nullptr, shown, &to);
        return;
    }
    if (g_scaled == nullptr || g_scaled->w != to.w || g_scaled->h != to.h) {
        SDL_FreeSurface(g_scaled);
        g_scaled = SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, g_canvas.framebuffer->format->format);
        SDL_SetSurfaceBlendMode(g_scaled, SDL_BLENDMODE_NONE);
    }
    if (g_scaled == nullptr || SDL_SoftStretchLinear(g_canvas.framebuffer, nullptr, g_scaled, nullptr) != 0) {
        SDL_BlitScaled(g_canvas.framebuffer, nullptr, shown, &to);
        return;
    }
    SDL_BlitSurface(g_scaled, nullptr, shown, &to);
}

// Scaling the picture and sending it to the X server costs far more than the rest of an idle frame:
// it is sent again only when it changed, when the window's surface is a new one (SDL makes another at
// a change of size or mode), and while the picture that F11 kept is shown in place of the
// framebuffer's. Until then the surface holds what was last sent, which is what each frame records,
// and what is sent again where the window is exposed.
bool pictureNeeded(const SDL_Surface* shown) {
    return g_framebufferChanged || !pictureStillOn(shown) || pictureKept();
}

// A font that cannot be read is refused as a bad setting is; it is read before SDL starts, so that the
// refusal needs no display.
void makeCanvasOnce() {
    if (g_canvas.framebuffer != nullptr) {
        return;
    }
    TerminalFont font;
    std::string error;
    if (!readTerminalFont(settings().terminalFont, font, error)) {
        failRun(kExitAutomation, error);
    }
    if (!makeCanvas(font, g_canvas, error)) {
        failRun(kExitNoScreen, error);
    }
    g_framebufferChanged = true;
}

ssize_t writeToTerminal(void*, const char* bytes, size_t count) {
    g_terminal.text.Write(bytes, count);
    return static_cast<ssize_t>(count);
}

void restoreStdout() {
    if (g_terminalOut == nullptr) {
        return;
    }
    std::fclose(g_terminalOut);
    g_terminalOut = nullptr;
    stdout = g_savedStdout;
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
    g_terminal.text.Clear();
    if (g_terminalOut == nullptr) {
        cookie_io_functions_t io{nullptr, writeToTerminal, nullptr, nullptr};
        g_terminalOut = fopencookie(nullptr, "w", io);
        if (g_terminalOut != nullptr) {
            std::setvbuf(g_terminalOut, nullptr, _IONBF, 0);
            std::fflush(stdout);
            g_savedStdout = stdout;
            stdout = g_terminalOut;
        }
    }
    return &g_terminal;
}

void clearTerminal() {
    g_terminal.text.Clear();
}

void drawTerminalChanges() {
    if (g_canvas.framebuffer != nullptr && g_drawnChanges != g_terminal.text.changes) {
        drawTerminal(g_terminal.text, g_canvas.glyphs, g_canvas.framebuffer);
        g_drawnChanges = g_terminal.text.changes;
        g_framebufferChanged = true;
    }
}

void showFramebuffer() {
    SDL_Window* window = shownWindow();
    SDL_Surface* shown = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (shown == nullptr || g_canvas.framebuffer == nullptr || !pictureNeeded(shown)) {
        return;
    }
    pictureSentTo(shown);
    g_framebufferChanged = false;
    forgetPicture();
    const SDL_Rect to = fitted(kScreenWidth, kScreenHeight, SDL_Rect{0, 0, shown->w, shown->h});
    if (to.w != shown->w || to.h != shown->h) {
        SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0)); // the bars around the picture
    }
    showFramebufferIn(shown, to);
    SDL_UpdateWindowSurface(window);
}

void closeTerminal() {
    restoreStdout();
    freeCanvas(g_canvas);
    SDL_FreeSurface(g_scaled);
    g_scaled = nullptr;
}

const Terminal* terminalShown() {
    return g_terminalOut != nullptr ? &g_terminal.text : nullptr;
}

std::string desktopTerminalText() {
    return g_terminal.text.Text();
}
