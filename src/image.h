// ".cga" pictures: loading into far memory and drawing into the 160x100 frame buffer.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// A picture in far memory; its data follow the record in the same block.
struct Image {
    pc::U16 width;
    pc::U16 height;
    pc::U8 flags;
    pc::FarField data;
};

pc::FarPtr image_load(const char* name);
// Bytes of picture data in the image's block (the size rule of the loader); 0 for null.
uint32_t image_dataSize(pc::FarPtr image);
void image_destroy(pc::FarPtr image);
// The three drawings: x even, the picture inside the frame buffer and inside its
// data; otherwise nothing is drawn (no clipping).
void image_draw(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y);
void image_drawRaw(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y);
void image_drawRawCol(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y, uint8_t colour);
// Writes a mode-04h screen (16 KiB, bank layout) as a colour-mapped TGA.
void image_saveCGA(const char* name, const uint8_t* screen, int16_t width, int16_t height, const uint8_t* palette);

}  // namespace meridovante
