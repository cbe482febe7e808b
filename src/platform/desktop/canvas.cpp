/*
 * Makes the glyphs first, then a black framebuffer in the pixel format of their strip, and frees
 * the two together.
 */
#include "platform/desktop/canvas.h"

#include <SDL.h>

bool makeCanvas(const TerminalFont& font, Canvas& canvas, std::string& error) {
    if (!makeGlyphs(font, canvas.glyphs, error)) {
        return false;
    }
    canvas.framebuffer = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                        canvas.glyphs.strip->format->format);
    if (canvas.framebuffer == nullptr) {
        error = std::string("cannot make the framebuffer: ") + SDL_GetError();
        // The glyphs exist by now and must go too; SDL_FreeSurface does nothing with the null
        // framebuffer.
        freeCanvas(canvas);
        return false;
    }
    // Opaque throughout, so it is copied rather than blended onto the window.
    SDL_SetSurfaceBlendMode(canvas.framebuffer, SDL_BLENDMODE_NONE);
    SDL_FillRect(canvas.framebuffer, nullptr, SDL_MapRGB(canvas.framebuffer->format, 0, 0, 0));
    return true;
}

void freeCanvas(Canvas& canvas) {
    freeGlyphs(canvas.glyphs);
    SDL_FreeSurface(canvas.framebuffer);
    // Null again, so that a second call does not free the surface twice.
    canvas.framebuffer = nullptr;
}
