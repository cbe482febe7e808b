#include "mainloop.h"

#include <cstdint>

#include "chip8.h"
#include "keypad.h"
#include "presenter.h"
#include "runtime.h"

bool mainLoopPass(Chip8& chip8, SDL_Renderer* renderer) {
    if (!appletMainLoop()) {
        return false;
    }
    hidScanInput();
    // A button newly down is held too, so the held ones are all the keypad needs; the usual pass has
    // none and skips both the + check and the mapping.
    const std::uint64_t kHeld = hidKeysHeld(CONTROLLER_P1_AUTO);
    if (kHeld != 0) [[unlikely]] {
        if (kHeld & KEY_PLUS) {
            return false;
        }
        mapKeypad(kHeld, chip8.keys);
    }
    chip8.EmulateCycle();

    if (chip8.drawFlag) {
        presentScreen(renderer, chip8.gfx);
        chip8.drawFlag = false;
        chip8.ResetKeys();
    }
    return true;
}
