#include "platform/desktop/pads.h"

#include "platform/api/runtime.h"

#include <SDL.h>

namespace {

constexpr int kDeadZone = 8000;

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

struct PadState {
    SDL_GameController* open = nullptr;
    bool started = false; // SDL's game controllers were started, or found started
};
PadState g_pads;

void openFirstController() {
    for (int i = 0; g_pads.open == nullptr && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_TRUE) {
            g_pads.open = SDL_GameControllerOpen(i);
        }
    }
}

} // namespace

void startControllers() {
    if (!g_pads.started && SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        g_pads.started = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void controllerAdded(int deviceIndex) {
    if (g_pads.open == nullptr) {
        g_pads.open = SDL_GameControllerOpen(deviceIndex);
    }
}

void controllerRemoved(int instanceId) {
    if (g_pads.open != nullptr &&
        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pads.open)) == instanceId) {
        SDL_GameControllerClose(g_pads.open);
        g_pads.open = nullptr;
        openFirstController();
    }
}

void forgetController() {
    if (g_pads.open != nullptr) {
        SDL_GameControllerClose(g_pads.open);
        g_pads.open = nullptr;
    }
    g_pads.started = false;
}

std::uint64_t controllerButtonsHeld() {
    SDL_GameController* controller = g_pads.open;
    if (controller == nullptr) {
        return 0;
    }
    std::uint64_t held = 0;
    for (const PadBinding& b : kPad) {
        if (SDL_GameControllerGetButton(controller, b.button) != 0) {
            held |= b.bit;
        }
    }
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
