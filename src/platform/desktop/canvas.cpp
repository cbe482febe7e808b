#include "platform/desktop/canvas.h"

#include <SDL.h>

bool makeCanvas(const TerminalFont& font, Canvas& canvas, std::string& error) {
    return makeGlyphs(font, canvas.glyphs, error);
}

SDL_Surface* canvasFramebuffer(Canvas& canvas) {
    if (canvas.framebuffer == nullptr) {
        canvas.framebuffer = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                            canvas.glyphs.strip->format->format);
        // Opaque throughout, so it is copied rather than blended onto the window.
        SDL_SetSurfaceBlendMode(canvas.framebuffer, SDL_BLENDMODE_NONE);
    }
    return canvas.framebuffer;
}

void freeCanvas(Canvas& canvas) {
    freeGlyphs(canvas.glyphs);
    SDL_FreeSurface(canvas.framebuffer);
    // Null again, so that a second call does not free the surface twice.
    canvas.framebuffer = nullptr;
}
