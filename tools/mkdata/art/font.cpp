#include <cstdio>
#include <string>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr int kInk = 7;  // the drawn part of a glyph; the shadow takes the eighth row and column

// White at the top, light cyan below: bright over the blue panel.
uint8_t inkColour(int row) { return row < 3 ? kWhite : kLightCyan; }
}  // namespace

std::optional<Font8> readFont() {
    Font8 font;
    for (auto& [name, drawing] : readDrawings("font.txt")) {
        const int code = std::stoi(name);
        if (drawing.width() != kInk || drawing.height() != kInk || code < kFirstChar || code > kLastChar) {
            std::fprintf(stderr, "mkdata: font.txt: glyph %s is not 7x7 or out of range\n", name.c_str());
            return std::nullopt;
        }
        font.glyphs[code] = drawing;
    }
    if (int(font.glyphs.size()) != kLastChar - kFirstChar + 1) {
        std::fprintf(stderr, "mkdata: font.txt holds %zu glyphs, not %d\n", font.glyphs.size(),
                     kLastChar - kFirstChar + 1);
        return std::nullopt;
    }
    return font;
}

Raster makeFontStrip(const Font8& font) {
    Raster strip((kLastChar - kFirstChar + 1) * kGlyphPitch, 8, kPanelColour);
    for (const auto& [code, glyph] : font.glyphs) {
        const int x0 = (code - kFirstChar) * kGlyphPitch;
        stamp(strip, glyph, x0 + 1, 1, {{'#', kBlack}});
        for (int row = 0; row < kInk; ++row)
            stamp(strip, Drawing{{glyph.rows[size_t(row)]}}, x0, row, {{'#', inkColour(row)}});
    }
    return strip;
}

void drawText(Raster& r, const Font8& font, std::string_view text, int x, int y, uint8_t ink) {
    for (const char c : text) {
        const auto glyph = font.glyphs.find(c);
        if (glyph != font.glyphs.end()) stamp(r, glyph->second, x, y, {{'#', ink}});
        x += 8;
    }
}

}  // namespace mkdata::art
