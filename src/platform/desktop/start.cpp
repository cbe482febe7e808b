#include "platform/desktop/start.h"

#include "platform/desktop/capture.h"
#include "platform/desktop/settings.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>

namespace {

// A standard stream that the program was started without would hand its number to the next file or
// socket opened, which would then get what is printed: under X11 the X connection, garbled until xcb
// aborts. Each open takes the lowest free number, so in this order each takes the one that is closed.
void openClosedStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDWR);
        }
    }
}

void dropLine(const char*, va_list) {}

// SDL looks for a Wayland display through libwayland-client, which SDL loads itself, before X11 (SDL3)
// or when X11 is not there (SDL2); where none can be reached, libwayland prints why on standard error
// ("XDG_RUNTIME_DIR is invalid or not set"), a line that is not the program's, while SDL goes on to the
// next driver or says in its own error that none was found. Its log is dropped: the library loaded here
// is the one SDL's load finds, and stays loaded, so that SDL_Quit and the next start keep the handler.
void quietWaylandLog() {
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (wayland == nullptr) {
        return;
    }
    using LogHandler = void (*)(const char*, va_list);
    auto setHandler = reinterpret_cast<void (*)(LogHandler)>(dlsym(wayland, "wl_log_set_handler_client"));
    if (setHandler != nullptr) {
        setHandler(dropLine);
    }
}

struct StartState {
    bool started = false;
    volatile std::sig_atomic_t signalled = 0; // set by the handler
};
StartState g_start;

void onSignal(int) {
    g_start.signalled = 1;
}

void installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal that started the program closed: the run ends as it does for SIGTERM. SIGPIPE keeps
    // its default: standard output into a pipe whose reader has gone ends the program, as it ends any
    // Unix program.
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

void layerStart() {
    if (g_start.started) {
        return;
    }
    g_start.started = true;
    openClosedStreams();
    // Window surfaces go straight to a driver's own framebuffer (X11's; the dummy driver has nothing
    // else) rather than through a hidden OpenGL texture: without a GPU that is Mesa's software
    // rasteriser drawing every frame a second time, and it shows a single row of the first picture
    // after the layer resizes an X window. Drivers without a framebuffer of their own keep the
    // texture, which SDL then uses whatever this says. The environment, unlike a hint, outlives the
    // SDL_Quit between the picker and the program; a value of the user's own is kept.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    quietWaylandLog();
    settings();
    installSignalHandlers();
    std::atexit(captureExit);
}

bool stopSignalled() {
    return g_start.signalled != 0;
}
