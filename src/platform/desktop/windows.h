// Every window the layer shows, one at a time: the picker's, which it makes, then the game's, which
// main makes and the layer takes on at its first present. What is known of the window shown (its mode,
// the window manager's border around it, the picture kept for it, its title, its place as last checked
// on the X server) and F11's choice, which holds for every window shown from then on, live here alone.
#pragma once

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

// Makes the picker's window, titled with the program's name, shown and covering the display, of the
// given size when it leaves full screen. Where no window manager runs on the X server, SDL would wait a
// tenth of a second for one to make the window full screen: there the window is made at the display's
// place and size instead, and counts as full screen. Null, with SDL's error, when it cannot be made.
SDL_Window* openWindow(int width, int height);

// The program presented with `renderer`: its window taken on, in place of the one shown before, which is
// gone, and titled after the ROM remembered when it has no title (main makes the game's window without
// one); and the picture kept across a change of mode let go, as the program drew one of its own. Returns
// the window, null where the renderer has none.
SDL_Window* takeOnPresented(SDL_Renderer* renderer);

// The text the picker left for main: the chosen path, or its message.
void rememberRom(const char* text);

// The window shown; null when there is none, or once the program has destroyed it.
SDL_Window* shownWindow();

// Takes the window shown out of full screen, as SDL's destroy would first: a wait on the window manager.
void leaveFullscreen();

// Destroys the window shown, which the layer made, and forgets it. True when a close or Escape was sent
// to it while SDL destroyed it: SDL no longer hands those out.
bool closeWindow();

// SDL's events for the window shown: its size changed, and SDL makes it another surface, blank; it was
// exposed, and its picture is to be sent again.
void windowResized();
void windowExposed();

// At the loop check: carries out F11 when `f11` says it was pressed since the last check, and follows
// the window's changes since then. F11: the windows shown from now on go into a window if the window
// shown is full screen, as the screen shows it, and the other way round. A window is 1280 x 720 at
// first, then the size it last had; with the window manager's border, no larger than the display's
// usable area. A window exposed is sent its picture again as it is. True when what the window shows
// changed, as settleWindow says: its frame is to end.
bool followWindowChanges(bool f11);

// Brings `window`, the window shown, up to date before its frame ends, in three steps: into the mode chosen,
// once F11 has chosen one (until then a window keeps the mode it was made with); its X window where SDL has
// it, where no window manager runs; and from a change of mode until the program draws again, the
// picture shown before it shown again, fitted to the window with its aspect kept, each time the
// window's size changes (under a window manager that may come a while later). True when what the
// window shows changed: the picture shown again, or moved with its X window.
bool settleWindow(SDL_Window* window);

void forgetPicture(); // the program drew a picture of its own: the one kept is let go
bool pictureKept();   // a picture shown before a change of mode is kept, not yet replaced by the program's

// Whether `surface`, the window's surface now, is the one the picker's picture was last sent to:
// pictureSentTo marks it, and the mark is cleared at a change of the window's size or mode, where SDL
// makes another surface, blank, which may take the old one's address.
bool pictureStillOn(const SDL_Surface* surface);
void pictureSentTo(const SDL_Surface* surface);
