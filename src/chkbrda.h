// The checkerboard's dissolve loop.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// Rows 0 to height - 1 of the frame buffer at `screen` from a picture of one
// byte per pixel, `width` bytes a row (at most 160 by 100): each pixel
// pair's attribute (left << 4 | right) mod 256, where a pixel whose dither
// threshold is below `threshold` counts as 0. An odd width's last pixel is
// left out. Only attribute bytes are written.
void checkerboard_dissolveRows(pc::FarPtr screen, pc::FarPtr pixels, uint16_t width, uint16_t height,
                               int16_t threshold);

}  // namespace meridovante
