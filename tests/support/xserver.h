// The X server that DISPLAY names, as a person sees and uses it: the root window read back pixel by
// pixel, the windows shown on it, and a key pressed in one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, row by row

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const ScreenPicture&) const = default;
};

// What the root window shows, children and all; 0 x 0 when there is no X server.
ScreenPicture readScreen();

struct ShownWindow {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The mapped children of the root window, bottom first: without a window manager, the programs'
// own windows.
std::vector<ShownWindow> shownWindows();

// The child of the root window that holds the window: under a window manager the frame around it, with
// the frame's place and size; 0 x 0 when the window is gone.
ShownWindow topWindowOf(unsigned long window);

// The window that has the keyboard focus; under a window manager, the program's own window inside the
// frame the manager put around it.
unsigned long focusedWindow();

// Whether a window manager runs: a client has the root window's SubstructureRedirect.
bool windowManagerRuns();

// Waits, ten seconds at most, until a window manager runs and manages the windows asked to be shown: a
// window of its own is shown by it and taken down again. A manager that has just taken the root window
// may still drop the requests that come before its own start is over, and a program that then waits
// for its window to be shown (as SDL does) waits for ever.
bool windowManagerMapsWindows();

// A press and a release of the key with this X keysym, sent to the window as its client would get
// them from the keyboard. False when the window is gone.
bool pressKey(unsigned long window, unsigned long keysym);

// A window whose title (_NET_WM_NAME) is `title`, at any depth below the root window: under a window
// manager the program's own window inside its frame. 0 when there is none.
unsigned long windowNamed(const std::string& title);

// The window's title as a window manager reads it: _NET_WM_NAME, else WM_NAME; empty when it has none.
std::string windowTitle(unsigned long window);

// What a window manager sends when the window's close button is clicked (WM_DELETE_WINDOW). False
// when the window is gone.
bool closeWindow(unsigned long window);

// Asks the window manager to make the window full screen, or to end its full screen, as a pager does.
void askFullscreen(unsigned long window, bool on);
