// The pictures' pixel-pair loop, which the group logo's fade runs every frame.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// A picture of one byte per pixel, `width` (even) bytes a row and `height`
// rows, into the frame buffer from the cell at `destination` on (160 bytes
// a row): each pixel pair's attribute ((left AND colour) << 4 | (right AND
// colour)) mod 256. Only attribute bytes are written.
void image_drawPairRows(pc::FarPtr destination, pc::FarPtr pixels, uint16_t width, uint16_t height, uint8_t colour);

}  // namespace meridovante
