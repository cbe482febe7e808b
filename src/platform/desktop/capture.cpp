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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A picture in the layer's own memory, 32-bit pixels of SDL's XRGB8888. Not an SDL surface: the exit
// capture is written after SDL_Quit, and over SDL3's sdl2-compat a surface does not outlive it (SDL_Quit
// frees the pixel formats that the surface still points to).
struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint32_t[]> pixels; // null until a picture is kept
};

std::size_t pixelCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

struct CaptureState {
    int folder = -1;             // the capture folder, opened at the first capture
    std::size_t nextCapture = 0; // the first of the listed frames still to be written
    bool framesEnded = false;
    Picture lastShown;                  // a copy of the picture shown last, once a capture may need it
    bool pictureShown = false;          // a frame has ended with a picture, which the window still holds
    bool lastShownKept = false;         // lastShown holds the picture shown last, not an earlier one
    bool shownSinceExitCapture = false; // a picture was shown since exit.png was last written

    bool keepingText = false;
    std::vector<TextCapture> textCaptures;
    std::string lastText;
};
CaptureState g_capture;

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

constexpr unsigned kPaletteSize = 256;

// The picture's pixels as indices into `palette` (3 bytes a colour), and the number of its colours; false
// when it has more than a palette holds.
bool toPalette(const Picture& picture, std::uint8_t* indices, std::uint8_t* palette, unsigned& colours) {
    // The colours met so far, by hash, in a table four times the palette's size so that probes stay short.
    // A colour is held with bit 24 set, so that black is not taken for an empty slot.
    constexpr std::uint32_t kSlots = 1024;
    constexpr std::uint32_t kHeld = 1U << 24;
    std::uint32_t held[kSlots] = {};
    std::uint8_t indexOf[kSlots];
    colours = 0;
    std::uint32_t last = ~0U; // no colour: the first pixel is looked up
    std::uint8_t lastIndex = 0;
    const std::size_t count = pixelCount(picture.width, picture.height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = picture.pixels[i] & 0xFFFFFF;
        if (colour != last) {
            std::uint32_t slot = (colour * 0x9E3779B1U) >> 22;
            while (held[slot] != 0 && held[slot] != (colour | kHeld)) {
                slot = (slot + 1) & (kSlots - 1);
            }
            if (held[slot] == 0) {
                if (colours == kPaletteSize) {
                    return false;
                }
                held[slot] = colour | kHeld;
                indexOf[slot] = static_cast<std::uint8_t>(colours);
                palette[colours * 3] = static_cast<std::uint8_t>(colour >> 16);
                palette[colours * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
                palette[colours * 3 + 2] = static_cast<std::uint8_t>(colour);
                ++colours;
            }
            last = colour;
            lastIndex = indexOf[slot];
        }
        indices[i] = lastIndex;
    }
    return true;
}

void toRgb(const Picture& picture, std::uint8_t* rgb) {
    const std::size_t count = pixelCount(picture.width, picture.height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        rgb[i * 3] = static_cast<std::uint8_t>(pixel >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(pixel);
    }
}

// A PNG of the picture: of palette indices when it has few enough colours, as a game's screen and the
// picker's text have, which libpng packs to as few bits as the colours need and encodes several times
// faster than RGB; of 8-bit RGB otherwise. The writer's flush is not checked: the file's own finish is.
bool writePng(const Picture& picture, std::FILE* file, std::string& error) {
    const std::size_t count = pixelCount(picture.width, picture.height);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.flags = PNG_IMAGE_FLAG_FAST; // a lighter filter and compression: files a few times larger
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[count]);
    std::uint8_t palette[kPaletteSize * 3];
    unsigned colours = 0;
    if (data != nullptr && toPalette(picture, data.get(), palette, colours)) {
        image.format = PNG_FORMAT_RGB_COLORMAP;
        image.colormap_entries = colours;
    } else {
        data.reset(new (std::nothrow) std::uint8_t[count * 3]);
        if (data != nullptr) {
            toRgb(picture, data.get());
        }
        image.format = PNG_FORMAT_RGB;
    }
    if (data == nullptr) {
        error = std::strerror(ENOMEM);
        return false;
    }
    errno = 0;
    const bool written =
        png_image_write_to_stdio(&image, file, 0, data.get(),
                                 static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)),
                                 image.format == PNG_FORMAT_RGB_COLORMAP ? palette : nullptr) != 0;
    if (!written) {
        // A write that failed is said as the system said it; the writer's own message says only that.
        error = std::ferror(file) != 0 && errno != 0 ? std::strerror(errno) : image.message;
    }
    png_image_free(&image);
    return written;
}

void save(const Picture& picture, const std::string& name) {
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

// Keeps a copy of the picture shown, in the layer's own memory, reused while the size stays.
void keep(SDL_Surface* shown) {
    if (g_capture.lastShown.pixels == nullptr ||
        pixelCount(g_capture.lastShown.width, g_capture.lastShown.height) != pixelCount(shown->w, shown->h)) {
        g_capture.lastShown.pixels.reset(new (std::nothrow) std::uint32_t[pixelCount(shown->w, shown->h)]);
        if (g_capture.lastShown.pixels == nullptr) {
            failRun(kExitAutomation,
                    std::string("cannot keep the picture for a capture: ") + std::strerror(ENOMEM));
        }
    }
    g_capture.lastShown.width = shown->w;
    g_capture.lastShown.height = shown->h;
    SDL_LockSurface(shown);
    SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch,
                      SDL_PIXELFORMAT_RGB888, g_capture.lastShown.pixels.get(), shown->w * 4);
    SDL_UnlockSurface(shown);
}

bool framesLeft() {
    return g_capture.nextCapture < settings().captureFrames.size();
}

// Whether the picture shown last is to be copied now, with the clock in `frame`: at exit it is always
// needed. On the real clock frames may pass while the program is busy elsewhere, so every picture is
// kept while a listed frame is left. On the virtual clock only the program's own scans and ticks move
// the time, and a pass draws at most one frame past the one that a full loop check saw last: a picture
// is kept from the frame before the next listed one on, which the loop checks see.
bool keepDue(std::int64_t frame) {
    if (!g_capture.pictureShown || g_capture.lastShownKept) {
        return false;
    }
    if (settings().captureAtExit) {
        return true;
    }
    return framesLeft() &&
           (!settings().virtualClock || settings().captureFrames[g_capture.nextCapture] - 1 <= frame);
}

// Writes the listed frames up to `frame` that are still to be written, as the picture shown last.
void saveFramesTo(std::int64_t frame) {
    const std::vector<std::int64_t>& frames = settings().captureFrames;
    while (g_capture.lastShown.pixels != nullptr && g_capture.nextCapture < frames.size() &&
           frames[g_capture.nextCapture] <= frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png",
                      static_cast<long long>(frames[g_capture.nextCapture]));
        save(g_capture.lastShown, name);
        ++g_capture.nextCapture;
    }
}

// The frames before this one showed the picture before it; this frame and those after it, until the
// next, show this one. Frames before the first picture are written as the first.
void capturePicture(std::int64_t frame, SDL_Surface* picture) {
    g_capture.framesEnded = true;
    saveFramesTo(frame - 1);
    if (picture != nullptr) {
        g_capture.pictureShown = true;
        g_capture.lastShownKept = false;
        g_capture.shownSinceExitCapture = true;
        captureKeepShown(frame, picture);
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

bool captureWantsShown(std::int64_t frame) {
    return keepDue(frame);
}

void captureKeepShown(std::int64_t frame, SDL_Surface* shown) {
    if (shown != nullptr && keepDue(frame)) {
        keep(shown);
        g_capture.lastShownKept = true;
    }
}

void captureFramesTo(std::int64_t frame) {
    saveFramesTo(frame);
}

void captureExit() {
    if (g_capture.lastShown.pixels != nullptr && g_capture.shownSinceExitCapture &&
        settings().captureAtExit) {
        save(g_capture.lastShown, "exit.png");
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
