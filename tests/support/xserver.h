// The X server that DISPLAY names, as a person sees and uses it: the root window read back pixel by
// pixel, the windows shown on it, a key pressed in one of them, and another keyboard layout.
#pragma once

#include <vector>

#include "picture.h"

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

// The window that has the keyboard focus; under a window manager, the program's own window inside the
// frame the manager put around it.
unsigned long focusedWindow();

// Whether a window manager runs: a client has the root window's SubstructureRedirect.
bool windowManagerRuns();

// The key that types this X keysym pressed down, or let go, in the window, as its client would get it
// from the keyboard.
void sendKey(unsigned long window, unsigned long keysym, bool down);
// A press and a release of that key.
void pressKey(unsigned long window, unsigned long keysym);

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
