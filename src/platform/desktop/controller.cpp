#include "platform/desktop/controller.h"

#include "platform/api/runtime.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/events.h"
#include "platform/desktop/pads.h"
#include "platform/desktop/settings.h"
#include "platform/desktop/start.h"

#include <SDL.h>

namespace {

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

struct ControllerState {
    std::uint64_t held = 0;
    std::uint64_t down = 0;
};
ControllerState g_controls;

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

// Out of line, so that the quiet scan stays small enough to be inlined into the loops.
[[gnu::noinline]] void scanControls() {
    layerStart();
    const ClockDue due = clockScan();
    if (!due.refresh) {
        g_controls.down = 0;
        return;
    }
    if (due.pump) {
        pumpEvents();
    }
    std::uint64_t held = settings().script.heldAt(due.frame);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        held |= keyboardButtons(SDL_GetKeyboardState(nullptr));
    }
    held |= controllerButtonsHeld();
    g_controls.down = held & ~g_controls.held;
    g_controls.held = held;
    if (quitRequested() || g_controls.down != 0) {
        clockEndQuiet();
    }
}

std::uint64_t buttonsDown() {
    return g_controls.down;
}

std::uint64_t buttonsHeld() {
    return g_controls.held;
}
