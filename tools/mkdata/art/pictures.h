// The makers of the demo's pictures and tables. Each is a pure function of
// the sources in this folder: the same files come out on every run.
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/mkdata/art/raster.h"

namespace mkdata::art {

// The 8x8 font's glyphs as drawn in font.txt (7x7 ink), by character code.
struct Font8 {
    std::map<int, Drawing> glyphs;
};
inline constexpr int kFirstChar = 32;
inline constexpr int kLastChar = 90;
inline constexpr int kGlyphPitch = 10;  // 8 wide and 2 apart, as the demo loads it
inline constexpr uint8_t kPanelColour = kBlue;

std::optional<Font8> readFont();
// The glyph strip, codes 32 to 90, 10 pixels apart.
Raster makeFontStrip(const Font8& font);
// Writes text in the font's ink only (no background, no shadow), 8 pixels a character.
void drawText(Raster& r, const Font8& font, std::string_view text, int x, int y, uint8_t ink);

Raster makeHxLogo(const Font8& font);  // "hx_logo.cga": 160 x 52, colours 0 and 15
std::optional<Raster> makeTitle();     // "logo2.cga": 160 x 24
Raster makeWindowScene();              // "mickey.cga": 160 x 100, stored as cells
Raster makeTexture();                  // "ibmlogoh.cga": 128 x 128, tiles
Raster makeClosing();                  // "qx-vorel.cga": 160 x 84

// "plasma0.bin" and "plasma1.bin": 320 x 176 fields whose sums stay below 256.
std::vector<uint8_t> makePlasmaField(int which);
// "keftales.bin": 320 x 200, values 0 to 7, so that two of them add below 16.
std::vector<uint8_t> makeWobblePicture();

inline constexpr int kPlasmaWidth = 320, kPlasmaHeight = 176;
inline constexpr int kWobbleWidth = 320, kWobbleHeight = 200;

}  // namespace mkdata::art
