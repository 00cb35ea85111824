// The twin-layer wobble's drawing loop.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

inline constexpr uint16_t kKeftalesRows = 100;

// All 100 rows of the frame buffer at `screen` from two windows onto the
// `pictureBytes` bytes at `picture`: row r's 160 pixels from picture bytes
// rowStarts[r] on (window 0) and (rowStarts[r] + secondWindow) mod 65536 on
// (window 1), each pixel pair's attribute ((left sum << 4) | right sum) mod
// 256 of the two windows' bytes. Only attribute bytes are written; every
// row's 160 bytes of both windows must lie in the picture.
void keftales_drawRows(pc::FarPtr screen, pc::FarPtr picture, uint16_t pictureBytes, const uint16_t* rowStarts,
                       uint16_t secondWindow);

}  // namespace meridovante
