#include "glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

constexpr int kPrintable = '~' - ' ' + 1;
constexpr int kPlaceholderCell = kPrintable;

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

void drawPlaceholder(SDL_Surface* glyphs) {
    const Uint32 white = SDL_MapRGB(glyphs->format, 255, 255, 255);
    const int x = kPlaceholderCell * kCellPixels;
    const SDL_Rect sides[] = {{x + 3, 2, 10, 1}, {x + 3, 13, 10, 1}, {x + 3, 2, 1, 12}, {x + 12, 2, 1, 12}};
    for (const SDL_Rect& side : sides) {
        SDL_FillRect(glyphs, &side, white);
    }
}

bool drawCharacters(TTF_Font* font, SDL_Surface* glyphs) {
    const SDL_Color white{255, 255, 255, 255};
    for (int i = 0; i < kPrintable; ++i) {
        SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(' ' + i), white);
        if (glyph == nullptr) {
            return false;
        }
        SDL_Rect at{i * kCellPixels + (kCellPixels - glyph->w) / 2, (kCellPixels - glyph->h) / 2, glyph->w,
                    glyph->h};
        SDL_Rect clip{i * kCellPixels, 0, kCellPixels, kCellPixels};
        SDL_SetClipRect(glyphs, &clip);
        SDL_BlitSurface(glyph, nullptr, glyphs, &at);
        SDL_FreeSurface(glyph);
    }
    SDL_SetClipRect(glyphs, nullptr);
    return true;
}

SDL_Surface* renderGlyphs(const std::string& file) {
    TTF_Font* font = TTF_OpenFont(file.c_str(), kCellPixels);
    if (font == nullptr) {
        return nullptr;
    }
    SDL_Surface* glyphs = SDL_CreateRGBSurfaceWithFormat(0, (kPrintable + 1) * kCellPixels, kCellPixels, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    bool ok = glyphs != nullptr && sizeToCell(font);
    if (ok) {
        SDL_FillRect(glyphs, nullptr, SDL_MapRGB(glyphs->format, 0, 0, 0));
        ok = drawCharacters(font, glyphs);
        drawPlaceholder(glyphs);
    }
    TTF_CloseFont(font);
    if (!ok) {
        SDL_FreeSurface(glyphs);
        return nullptr;
    }
    return glyphs;
}

} // namespace

SDL_Surface* loadGlyphs(std::string& error) {
    const std::string file = monospaceFontFile();
    if (file.empty()) {
        error = "no monospace font found through fontconfig";
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    SDL_Surface* glyphs = renderGlyphs(file);
    if (glyphs == nullptr) {
        error = "cannot draw the console font " + file + ": " + TTF_GetError();
    }
    TTF_Quit();
    return glyphs;
}

void drawConsole(const TextConsole& console, SDL_Surface* glyphs, SDL_Surface* frame) {
    SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    for (int row = 0; row < kConsoleRows; ++row) {
        for (int column = 0; column < kConsoleColumns; ++column) {
            const char c = console.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (c == ' ') {
                continue;
            }
            const int cell = c == kPlaceholder ? kPlaceholderCell : c - ' ';
            SDL_Rect from{cell * kCellPixels, 0, kCellPixels, kCellPixels};
            SDL_Rect to{column * kCellPixels, row * kCellPixels, kCellPixels, kCellPixels};
            SDL_BlitSurface(glyphs, &from, frame, &to);
        }
    }
}
