#include "platform/desktop/glyphs.h"

#include <SDL.h>

namespace {

constexpr int kPlaceholderCell = kGlyphCells - 1;

void drawPlaceholder(SDL_Surface* strip) {
    const Uint32 white = SDL_MapRGB(strip->format, 255, 255, 255);
    const int x = kPlaceholderCell * kTerminalCellPixels;
    const SDL_Rect sides[] = {{x + 3, 2, 10, 1}, {x + 3, 13, 10, 1}, {x + 3, 2, 1, 12}, {x + 12, 2, 1, 12}};
    for (const SDL_Rect& side : sides) {
        SDL_FillRect(strip, &side, white);
    }
}

// Each pixel of the glyph as a block of scaleX x scaleY, written straight into the strip's pixels (a
// software surface, 32 bits a pixel).
void drawGlyph(const TerminalFont& font, int cell, SDL_Surface* strip, Uint32 white) {
    const int scaleX = kTerminalCellPixels / font.width;
    const int scaleY = kTerminalCellPixels / font.height;
    const int left = cell * kTerminalCellPixels + (kTerminalCellPixels - font.width * scaleX) / 2;
    const int top = (kTerminalCellPixels - font.height * scaleY) / 2;
    const auto& rows = font.rows[static_cast<std::size_t>(cell)];
    for (int y = 0; y < font.height * scaleY; ++y) {
        auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(strip->pixels) + (top + y) * strip->pitch);
        const std::uint16_t bits = rows[static_cast<std::size_t>(y / scaleY)];
        for (int x = 0; x < font.width * scaleX; ++x) {
            if ((bits & (0x8000U >> (x / scaleX))) != 0) {
                line[left + x] = white;
            }
        }
    }
}

} // namespace

bool makeGlyphs(const TerminalFont& font, Glyphs& glyphs, std::string& error) {
    glyphs.strip = SDL_CreateRGBSurfaceWithFormat(0, kGlyphCells * kTerminalCellPixels, kTerminalCellPixels,
                                                  32, SDL_PIXELFORMAT_RGB888);
    if (glyphs.strip == nullptr) {
        error = std::string("cannot make the console's glyphs: ") + SDL_GetError();
        return false;
    }
    SDL_SetSurfaceBlendMode(glyphs.strip, SDL_BLENDMODE_NONE); // copied onto the terminal's cells
    SDL_FillRect(glyphs.strip, nullptr, SDL_MapRGB(glyphs.strip->format, 0, 0, 0));
    const Uint32 white = SDL_MapRGB(glyphs.strip->format, 255, 255, 255);
    for (int cell = 0; cell < kPrintableCharacters; ++cell) {
        drawGlyph(font, cell, glyphs.strip, white);
    }
    drawPlaceholder(glyphs.strip);
    return true;
}

void freeGlyphs(Glyphs& glyphs) {
    // SDL ignores a null surface, so a strip that was never made, or is already freed, does no
    // harm.
    SDL_FreeSurface(glyphs.strip);
    glyphs.strip = nullptr;
}

void drawTerminal(const Terminal& terminal, const Glyphs& glyphs, SDL_Surface* framebuffer) {
    SDL_FillRect(framebuffer, nullptr, SDL_MapRGB(framebuffer->format, 0, 0, 0));
    for (int row = 0; row < kTerminalRows; ++row) {
        for (int column = 0; column < kTerminalColumns; ++column) {
            const char c = terminal.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (c == ' ') {
                continue;
            }
            const int cell = c == kPlaceholder ? kPlaceholderCell : c - ' ';
            SDL_Rect from{cell * kTerminalCellPixels, 0, kTerminalCellPixels, kTerminalCellPixels};
            SDL_Rect to{column * kTerminalCellPixels, row * kTerminalCellPixels, kTerminalCellPixels,
                        kTerminalCellPixels};
            SDL_BlitSurface(glyphs.strip, &from, framebuffer, &to);
        }
    }
}
