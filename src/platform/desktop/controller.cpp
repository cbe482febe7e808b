/*
 * Turns the input script, the keyboard and one game controller into the console's button bits, and
 * SDL's events into requests that other code picks up. A full scan asks the clock what is due,
 * pumps the events if told to, merges the three sources and works out which buttons are newly
 * down. Events set flags or open and close the controller; the buttons themselves are read from
 * SDL's state, which the pump brings up to date. The quit flag stays set once raised, while the
 * fullscreen, resize and exposure flags are cleared by being taken.
 */
#include "platform/desktop/controller.h"

#include "platform/api/runtime.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/start.h"

#include <SDL.h>

namespace {

// Out of SDL's stick range of -32768 to 32767, so about the first quarter of the travel counts as
// rest. The triggers, which run from 0 up, share the threshold.
constexpr int kDeadZone = 8000;

struct KeyBinding {
    SDL_Scancode key;
    std::uint64_t bit;
};

// Scancodes name a key by its place, not its letter, so W, A, S and D keep their shape on other
// keyboard layouts.
constexpr KeyBinding kKeyboard[] = {
    {SDL_SCANCODE_UP, KEY_DUP},        {SDL_SCANCODE_DOWN, KEY_DDOWN},
    {SDL_SCANCODE_LEFT, KEY_DLEFT},    {SDL_SCANCODE_RIGHT, KEY_DRIGHT},
    {SDL_SCANCODE_W, KEY_LSTICK_UP},   {SDL_SCANCODE_S, KEY_LSTICK_DOWN},
    {SDL_SCANCODE_A, KEY_LSTICK_LEFT}, {SDL_SCANCODE_D, KEY_LSTICK_RIGHT},
    {SDL_SCANCODE_I, KEY_RSTICK_UP},   {SDL_SCANCODE_K, KEY_RSTICK_DOWN},
    {SDL_SCANCODE_J, KEY_RSTICK_LEFT}, {SDL_SCANCODE_L, KEY_RSTICK_RIGHT},
    {SDL_SCANCODE_Z, KEY_B},           {SDL_SCANCODE_X, KEY_A},
    {SDL_SCANCODE_C, KEY_Y},           {SDL_SCANCODE_V, KEY_X},
    {SDL_SCANCODE_Q, KEY_L},           {SDL_SCANCODE_E, KEY_R},
    {SDL_SCANCODE_1, KEY_ZL},          {SDL_SCANCODE_3, KEY_ZR},
    {SDL_SCANCODE_RETURN, KEY_PLUS},   {SDL_SCANCODE_BACKSPACE, KEY_MINUS},
};

struct PadBinding {
    SDL_GameControllerButton button;
    std::uint64_t bit;
};

// SDL names the face buttons by their place on an Xbox pad (A bottom, B right, X left, Y top); the
// console's A is on the right, B at the bottom, X at the top and Y on the left.
constexpr PadBinding kPad[] = {
    {SDL_CONTROLLER_BUTTON_B, KEY_A},
    {SDL_CONTROLLER_BUTTON_A, KEY_B},
    {SDL_CONTROLLER_BUTTON_Y, KEY_X},
    {SDL_CONTROLLER_BUTTON_X, KEY_Y},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, KEY_LSTICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, KEY_RSTICK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KEY_L},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KEY_R},
    {SDL_CONTROLLER_BUTTON_START, KEY_PLUS},
    {SDL_CONTROLLER_BUTTON_BACK, KEY_MINUS},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_DLEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_DUP},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_DRIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DDOWN},
};

struct StickBinding {
    SDL_GameControllerAxis x;
    SDL_GameControllerAxis y;
    std::uint64_t left, up, right, down;
};

constexpr StickBinding kSticks[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, KEY_LSTICK_LEFT, KEY_LSTICK_UP, KEY_LSTICK_RIGHT,
     KEY_LSTICK_DOWN},
    {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, KEY_RSTICK_LEFT, KEY_RSTICK_UP, KEY_RSTICK_RIGHT,
     KEY_RSTICK_DOWN},
};

SDL_GameController* g_controller = nullptr;
bool g_quit = false;
bool g_fullscreenToggle = false;
bool g_resized = false;
bool g_exposed = false;
bool g_controllersTried = false;
std::uint64_t g_held = 0;
std::uint64_t g_down = 0;

// SDL counts plain joysticks here too, so those it has no controller mapping for are passed over.
// An open that fails leaves null, and the loop tries the next device.
void openFirstController() {
    for (int i = 0; g_controller == nullptr && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_TRUE) {
            g_controller = SDL_GameControllerOpen(i);
        }
    }
}

std::uint64_t controllerButtons(SDL_GameController* controller) {
    std::uint64_t held = 0;
    for (const PadBinding& b : kPad) {
        if (SDL_GameControllerGetButton(controller, b.button) != 0) {
            held |= b.bit;
        }
    }
    // SDL's y axis grows downwards, so a negative y is up. With x at -12000 and y at 9000 the
    // stick gives left and down together; at exactly 8000 it gives nothing.
    for (const StickBinding& s : kSticks) {
        const int x = SDL_GameControllerGetAxis(controller, s.x);
        const int y = SDL_GameControllerGetAxis(controller, s.y);
        held |= (x < -kDeadZone ? s.left : 0) | (x > kDeadZone ? s.right : 0);
        held |= (y < -kDeadZone ? s.up : 0) | (y > kDeadZone ? s.down : 0);
    }
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kDeadZone) {
        held |= KEY_ZL;
    }
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kDeadZone) {
        held |= KEY_ZR;
    }
    return held;
}

void handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: g_quit = true; break;
    case SDL_KEYDOWN:
        // The key desktop users press to get out ends the program as closing the window does.
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            g_quit = true;
        }
        // Held down, the key repeats: a repeat would flip the window back and forth.
        if (event.key.keysym.scancode == SDL_SCANCODE_F11 && event.key.repeat == 0) {
            // Flipped rather than set, so two presses before the request is taken cancel out.
            g_fullscreenToggle = !g_fullscreenToggle;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            g_quit = true;
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            g_resized = true;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            g_exposed = true;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (g_controller == nullptr) {
            g_controller = SDL_GameControllerOpen(event.cdevice.which);
        }
        break;
    // Here `which` is an instance id, while in the added event it is a device index, so it is
    // compared with the open controller's own id. Another pad that is still connected then takes
    // over.
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g_controller != nullptr &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_controller)) == event.cdevice.which) {
            SDL_GameControllerClose(g_controller);
            g_controller = nullptr;
            openFirstController();
        }
        break;
    default: break;
    }
}

} // namespace

// The array is indexed by scancode, so it must reach the highest one in kKeyboard, as SDL's own
// does.
std::uint64_t keyboardButtons(const std::uint8_t* keyState) {
    std::uint64_t held = 0;
    for (const KeyBinding& b : kKeyboard) {
        if (keyState[b.key] != 0) {
            held |= b.bit;
        }
    }
    return held;
}

void pumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handle(event);
    }
}

bool quitRequested() {
    return g_quit;
}

void requestQuit() {
    g_quit = true;
}

bool takeFullscreenToggle() {
    const bool asked = g_fullscreenToggle;
    g_fullscreenToggle = false;
    return asked;
}

bool takeResize() {
    const bool resized = g_resized;
    g_resized = false;
    return resized;
}

bool takeExposure() {
    const bool exposed = g_exposed;
    g_exposed = false;
    return exposed;
}

// Lets startControllers try the subsystem again. The buttons last read stay in g_held and g_down
// until the next full scan.
void forgetController() {
    if (g_controller != nullptr) {
        SDL_GameControllerClose(g_controller);
        g_controller = nullptr;
    }
    g_controllersTried = false;
}

// Pads connected already are announced by SDL as added, at the next pump.
void startControllers() {
    if (!g_controllersTried && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // Set before the attempt, so a subsystem that fails to start is not tried again at each
        // call.
        g_controllersTried = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// Out of line, so that the quiet scan stays small enough to be inlined into the loops.
[[gnu::noinline]] void scanControls() {
    layerStart();
    const ClockDue due = clockScan();
    if (!due.refresh) {
        // Nothing is read afresh, so g_held stands, but a press already reported must not count as
        // new again.
        g_down = 0;
        return;
    }
    if (due.pump) {
        pumpEvents();
    }
    std::uint64_t held = settings().script.heldAt(due.frame);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        held |= keyboardButtons(SDL_GetKeyboardState(nullptr));
    }
    if (g_controller != nullptr) {
        held |= controllerButtons(g_controller);
    }
    // Down now and not at the last refresh: with bits 0110 held now and 0010 before, only 0100 is
    // new. This has to come before g_held is overwritten.
    g_down = held & ~g_held;
    g_held = held;
    // The next scan is then a full one, which clears g_down or, if a refresh is due, works it out
    // anew.
    if (g_quit || g_down != 0) {
        clockEndQuiet();
    }
}

std::uint64_t buttonsDown() {
    return g_down;
}

std::uint64_t buttonsHeld() {
    return g_held;
}
