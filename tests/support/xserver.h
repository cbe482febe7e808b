// The X server that DISPLAY names, as a person sees and uses it: the root window read back pixel by
// pixel, the windows shown on it, a key pressed in one of them, and another keyboard layout; the windows
// found by title, closed, and made full screen by the window manager.
#pragma once

#include <string>
#include <vector>

#include "support/picture.h"

// What the root window shows, children and all; 0 x 0 when there is no X server.
Picture readScreen();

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

// Another client's red window over the given part of the screen, kept there for a tenth of a second and
// then destroyed, so that what it covered is exposed.
void coverForAMoment(int x, int y, int width, int height);

// Waits, ten seconds at most for each, until a window manager runs and manages the windows asked to be
// shown: a window of its own is shown by it and taken down again. A manager that has just taken the
// root window may still drop the requests that come before its own start is over, and a program that
// then waits for its window to be shown (as SDL does) waits for ever.
bool windowManagerMapsWindows();

// The key that types this X keysym pressed down, or let go, in the window, as its client would get it
// from the keyboard.
void sendKey(unsigned long window, unsigned long keysym, bool down);
// A press and a release of that key. False when the window is gone.
bool pressKey(unsigned long window, unsigned long keysym);

// Another keyboard layout for as long as it lives: the two keys that type keysyms a and b type each
// other's, as the Q and A keys do between a US and a French layout. Clients that start meanwhile see it.
class SwappedKeys {
public:
    SwappedKeys(unsigned long a, unsigned long b);
    ~SwappedKeys();
    SwappedKeys(const SwappedKeys&) = delete;
    SwappedKeys& operator=(const SwappedKeys&) = delete;

private:
    unsigned char keycodes_[2] = {};
    int perKeycode_ = 0;
    std::vector<unsigned long> keysyms_[2]; // what each key typed before
};

// A window whose title (_NET_WM_NAME) is `title`, at any depth below the root window: under a window
// manager the program's own window inside its frame. 0 when there is none.
unsigned long windowNamed(const std::string& title);

// The window's title as a window manager reads it: _NET_WM_NAME, else WM_NAME; empty when it has none.
std::string windowTitle(unsigned long window);
// The bytes of one of the window's text properties, whatever its type; empty when it has none.
std::string windowTextProperty(unsigned long window, const char* name);

// What a window manager sends when the window's close button is clicked (WM_DELETE_WINDOW). False
// when the window is gone.
bool closeWindow(unsigned long window);

// Asks the window manager to make the window full screen, or to end its full screen, as a pager does.
void askFullscreen(unsigned long window, bool on);
