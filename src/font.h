// Fixed-width bitmap font from a glyph strip picture.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// The font record, in near memory.
struct Font {
    pc::U16 glyphWidth;
    pc::U16 glyphHeight;
    pc::U16 spacing;
    pc::U16 reserved0;  // kept, read by no font operation
    pc::U16 reserved1;
    pc::U8 firstChar;
    pc::U8 spare;
    pc::FarField image;
};
static_assert(sizeof(Font) == 16);

void font_init();
pc::NearPtr font_loadFromFile(const char* name, uint16_t glyphWidth, uint16_t glyphHeight, uint16_t spacing,
                              uint16_t reserved0, uint16_t reserved1, uint8_t firstChar);
void font_destroy(pc::NearPtr font);
// A glyph that does not lie wholly inside the strip and the frame buffer is skipped.
void font_drawChar(pc::NearPtr font, int8_t character, pc::FarPtr destination, uint8_t x, uint8_t y);
void font_drawString(pc::NearPtr font, const char* text, pc::FarPtr destination, uint8_t x, uint8_t y);

}  // namespace meridovante
