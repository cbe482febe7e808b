#include "glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

constexpr int kPlaceholderCell = kGlyphCells - 1;

std::string monospaceFontFile() {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return file;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (pattern == nullptr) {
        FcConfigDestroy(config);
        return file;
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// The largest size whose lines fit the cell's height, then widened (the font's horizontal
// resolution raised) until its characters nearly fill the cell's width, as a console font does.
bool sizeToCell(TTF_Font* font) {
    constexpr unsigned kDpi = 72;
    constexpr int kWidest = kCellPixels - 2;
    for (int size = kCellPixels; size > 4; --size) {
        if (TTF_SetFontSizeDPI(font, size, kDpi, kDpi) != 0 || TTF_FontHeight(font) > kCellPixels) {
            continue;
        }
        for (unsigned dpi = 2 * kDpi; dpi >= kDpi; dpi -= 4) {
            int advance = 0;
            if (TTF_SetFontSizeDPI(font, size, dpi, kDpi) == 0 &&
                TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) == 0 &&
                advance <= kWidest) {
                return true;
            }
        }
    }
    return false;
}

void drawPlaceholder(SDL_Surface* strip) {
    const Uint32 white = SDL_MapRGB(strip->format, 255, 255, 255);
    const int x = kPlaceholderCell * kCellPixels;
    const SDL_Rect sides[] = {{x + 3, 2, 10, 1}, {x + 3, 13, 10, 1}, {x + 3, 2, 1, 12}, {x + 12, 2, 1, 12}};
    for (const SDL_Rect& side : sides) {
        SDL_FillRect(strip, &side, white);
    }
}

// Draws the character into its cell, centred and clipped to it. One that cannot be drawn stays blank.
void drawCharacter(Glyphs& glyphs, int cell) {
    glyphs.drawn[static_cast<std::size_t>(cell)] = true;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(glyphs.font, static_cast<Uint32>(' ' + cell), white);
    if (glyph == nullptr) {
        return;
    }
    SDL_Rect at{cell * kCellPixels + (kCellPixels - glyph->w) / 2, (kCellPixels - glyph->h) / 2, glyph->w,
                glyph->h};
    SDL_Rect clip{cell * kCellPixels, 0, kCellPixels, kCellPixels};
    SDL_SetClipRect(glyphs.strip, &clip);
    SDL_BlitSurface(glyph, nullptr, glyphs.strip, &at);
    SDL_SetClipRect(glyphs.strip, nullptr);
    SDL_FreeSurface(glyph);
}

// The file is read whole first: read from the file, each character drawn costs the font engine many
// small seeks and reads.
bool openSized(const std::string& file, Glyphs& glyphs) {
    std::size_t size = 0;
    glyphs.file = SDL_LoadFile(file.c_str(), &size);
    SDL_RWops* bytes =
        glyphs.file != nullptr ? SDL_RWFromConstMem(glyphs.file, static_cast<int>(size)) : nullptr;
    glyphs.font = bytes != nullptr ? TTF_OpenFontRW(bytes, 1, kCellPixels) : nullptr;
    if (glyphs.font == nullptr || !sizeToCell(glyphs.font)) {
        return false;
    }
    glyphs.strip = SDL_CreateRGBSurfaceWithFormat(0, kGlyphCells * kCellPixels, kCellPixels, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (glyphs.strip == nullptr) {
        return false;
    }
    SDL_SetSurfaceBlendMode(glyphs.strip, SDL_BLENDMODE_NONE); // copied onto the console's cells
    SDL_FillRect(glyphs.strip, nullptr, SDL_MapRGB(glyphs.strip->format, 0, 0, 0));
    drawPlaceholder(glyphs.strip);
    glyphs.drawn.fill(false);
    glyphs.drawn[kPlaceholderCell] = true;
    return true;
}

} // namespace

bool loadGlyphs(Glyphs& glyphs, std::string& error) {
    const std::string file = monospaceFontFile();
    if (file.empty()) {
        error = "no monospace font found through fontconfig";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    if (!openSized(file, glyphs)) {
        error = "cannot draw the console font " + file + ": " + TTF_GetError();
        freeGlyphs(glyphs);
        return false;
    }
    return true;
}

void freeGlyphs(Glyphs& glyphs) {
    SDL_FreeSurface(glyphs.strip);
    glyphs.strip = nullptr;
    if (glyphs.font != nullptr) {
        TTF_CloseFont(glyphs.font);
        glyphs.font = nullptr;
    }
    SDL_free(glyphs.file);
    glyphs.file = nullptr;
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
}

void drawConsole(const TextConsole& console, Glyphs& glyphs, SDL_Surface* frame) {
    SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 0, 0, 0));
    for (int row = 0; row < kConsoleRows; ++row) {
        for (int column = 0; column < kConsoleColumns; ++column) {
            const char c = console.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (c == ' ') {
                continue;
            }
            const int cell = c == kPlaceholder ? kPlaceholderCell : c - ' ';
            if (!glyphs.drawn[static_cast<std::size_t>(cell)]) {
                drawCharacter(glyphs, cell);
            }
            SDL_Rect from{cell * kCellPixels, 0, kCellPixels, kCellPixels};
            SDL_Rect to{column * kCellPixels, row * kCellPixels, kCellPixels, kCellPixels};
            SDL_BlitSurface(glyphs.strip, &from, frame, &to);
        }
    }
}
