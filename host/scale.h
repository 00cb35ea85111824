// Nearest-neighbour scaling of a picture into a host framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "host/geometry.h"
#include "pc/video.h"

namespace host {

// Draws `picture` into the rectangle `to` of a 32-bit framebuffer whose rows
// are `pitch` pixels apart (the rectangle must lie inside it). Each host
// pixel takes the picture's dot under its centre; a host row that samples
// the same picture line as the one above is a copy of it, so a whole-line
// scale costs one sampled row per picture line.
void scaleNearest(const pc::RgbFrame& picture, uint32_t* pixels, int pitch, Rect to);

}  // namespace host
