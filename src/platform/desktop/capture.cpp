#include "platform/desktop/capture.h"

#include "common/exit_status.h"
#include "platform/desktop/failure.h"
#include "platform/desktop/output.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/terminal.h"
#include "platform/desktop/testing.h"

#include <SDL.h>
#include <png.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CaptureState {
    int folder = -1;             // the capture folder, opened at the first capture
    std::size_t nextCapture = 0; // the first of the listed frames still to be written
    bool framesEnded = false;
    bool shownSinceExitCapture = false; // a picture was kept since exit.png was last written

    bool keepingText = false;
    std::vector<TextCapture> textCaptures;
    std::string lastText;
};
CaptureState g_capture;

// A copy of the picture shown last, while a capture may need it; beside the state above, as keep() makes
// it.
SDL_Surface* g_lastShown = nullptr;

// A capture that cannot be written ends the run: what it was asked to capture would be missing.
[[noreturn]] void failCapture(const std::string& path, const std::string& error) {
    failRun(kExitAutomation, "cannot write the capture " + path + ": " + error);
}

// The capture folder, opened at the first capture: every later one goes into that same folder.
int captureFolder(const std::string& path) {
    if (g_capture.folder < 0) {
        g_capture.folder =
            open(settings().captureDir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (g_capture.folder < 0) {
            failCapture(path, std::strerror(errno));
        }
    }
    return g_capture.folder;
}

// An 8-bit RGB PNG of the picture, whatever its pixel format. The writer's flush is not checked: the
// file's own finish is.
bool writePng(SDL_Surface* picture, std::FILE* file, std::string& error) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB24, 0);
    if (rgb == nullptr) {
        error = SDL_GetError();
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgb->w);
    image.height = static_cast<png_uint_32>(rgb->h);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb->pixels, rgb->pitch, nullptr) != 0;
    if (!written) {
        // A write that failed is said as the system said it; the writer's own message says only that.
        error = std::ferror(file) != 0 && errno != 0 ? std::strerror(errno) : image.message;
    }
    png_image_free(&image);
    SDL_FreeSurface(rgb);
    return written;
}

void save(SDL_Surface* picture, const std::string& name) {
    const std::string path = settings().captureDir + "/" + name;
    NewFile file;
    std::string error;
    if (!startFile(captureFolder(path), name, file, error)) {
        failCapture(path, error);
    }
    if (!writePng(picture, file.file, error)) {
        dropFile(file);
        failCapture(path, error);
    }
    if (!finishFile(file, error)) {
        failCapture(path, error);
    }
}

// Keeps a copy of the picture for the exit capture, in a surface reused while the size stays.
void keep(SDL_Surface* shown) {
    if (g_lastShown == nullptr || g_lastShown->w != shown->w || g_lastShown->h != shown->h ||
        g_lastShown->format->format != shown->format->format) {
        SDL_FreeSurface(g_lastShown);
        g_lastShown = SDL_ConvertSurface(shown, shown->format, 0);
        return;
    }
    SDL_LockSurface(shown);
    const int rowBytes = shown->w * shown->format->BytesPerPixel;
    for (int y = 0; y < shown->h; ++y) {
        std::memcpy(static_cast<char*>(g_lastShown->pixels) + y * g_lastShown->pitch,
                    static_cast<const char*>(shown->pixels) + y * shown->pitch,
                    static_cast<std::size_t>(rowBytes));
    }
    SDL_UnlockSurface(shown);
}

bool framesLeft() {
    return g_capture.nextCapture < settings().captureFrames.size();
}

// Writes the listed frames up to `frame` that are still to be written, as the picture shown last.
void saveFramesTo(std::int64_t frame) {
    const std::vector<std::int64_t>& frames = settings().captureFrames;
    while (g_lastShown != nullptr && g_capture.nextCapture < frames.size() &&
           frames[g_capture.nextCapture] <= frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png",
                      static_cast<long long>(frames[g_capture.nextCapture]));
        save(g_lastShown, name);
        ++g_capture.nextCapture;
    }
}

// The frames before this one showed the picture before it; this frame and those after it, until the
// next, show this one. Frames before the first picture are written as the first.
void capturePicture(std::int64_t frame, SDL_Surface* picture) {
    g_capture.framesEnded = true;
    saveFramesTo(frame - 1);
    if (picture != nullptr && (framesLeft() || settings().captureAtExit)) {
        keep(picture);
        g_capture.shownSinceExitCapture = true;
    }
    saveFramesTo(frame);
}

// The terminal's text, when it changed since the last one captured.
void captureText(std::int64_t frame, const Terminal* terminal) {
    std::FILE* file = settings().terminalText;
    if (terminal == nullptr || (!g_capture.keepingText && file == nullptr)) {
        return;
    }
    std::string text = terminal->Text();
    if (text == g_capture.lastText) {
        return;
    }
    g_capture.lastText = text;
    if (file != nullptr &&
        (std::fprintf(file, "--- frame %lld\n%s", static_cast<long long>(frame), text.c_str()) < 0 ||
         std::fflush(file) != 0)) {
        failRun(kExitAutomation, "cannot write the console text to " + settings().terminalTextPath + ": " +
                                     std::strerror(errno));
    }
    if (g_capture.keepingText) {
        g_capture.textCaptures.push_back({frame, std::move(text)});
    }
}

// The listed frames that the run ended before, said once. A run that ended before its first frame
// has already said why in a line of its own.
void reportMissedCaptures() {
    const std::vector<std::int64_t>& frames = settings().captureFrames;
    if (!g_capture.framesEnded || g_capture.nextCapture >= frames.size()) {
        return;
    }
    std::string list;
    for (std::size_t i = g_capture.nextCapture; i < frames.size(); ++i) {
        if (i > g_capture.nextCapture) {
            list += ", ";
        }
        list += std::to_string(frames[i]);
    }
    sayLine(std::string("the run ended before the ") +
            (frames.size() - g_capture.nextCapture == 1 ? "capture of frame " : "captures of frames ") +
            list);
    g_capture.nextCapture = frames.size();
}

} // namespace

void captureFrame(std::int64_t frame, SDL_Surface* picture, const Terminal* terminal) {
    capturePicture(frame, picture);
    captureText(frame, terminal);
}

void captureFramesTo(std::int64_t frame) {
    saveFramesTo(frame);
}

void captureExit() {
    if (g_lastShown != nullptr && g_capture.shownSinceExitCapture && settings().captureAtExit) {
        save(g_lastShown, "exit.png");
        g_capture.shownSinceExitCapture = false;
    }
    reportMissedCaptures();
}

void desktopCaptureText(bool on) {
    g_capture.keepingText = on;
}

const std::vector<TextCapture>& desktopTextCaptures() {
    return g_capture.textCaptures;
}
