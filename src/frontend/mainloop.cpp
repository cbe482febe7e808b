#include "frontend/mainloop.h"

#include <cstdint>

#include "core/chip8.h"
#include "frontend/keypad.h"
#include "frontend/presenter.h"
#include "platform/api/runtime.h"

bool mainLoopPass(Chip8& chip8, SDL_Renderer* renderer) {
    if (!appletMainLoop()) {
        return false;
    }
    hidScanInput();
    const std::uint64_t kDown = hidKeysDown(CONTROLLER_P1_AUTO);
    const std::uint64_t kHeld = hidKeysHeld(CONTROLLER_P1_AUTO);
    // The usual pass has no button down and skips both the + check and the mapping.
    if ((kDown | kHeld) != 0) [[unlikely]] {
        if (kHeld & KEY_PLUS) {
            return false;
        }
        mapKeypad(kDown | kHeld, chip8.keys);
    }
    chip8.EmulateCycle();

    if (chip8.drawFlag) {
        presentScreen(renderer, chip8.gfx);
        chip8.drawFlag = false;
        chip8.ResetKeys();
    }
    return true;
}
