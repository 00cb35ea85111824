// The plasma's drawing loop.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

// The tables' rows, and so the windows' row to row step.
inline constexpr uint16_t kPlasmaTableRowBytes = 320;

// Rows firstRow to 99 of the frame buffer at `screen`, row firstRow + k from
// row k of each window (windows of 160 bytes a row, 320 bytes apart): the
// attribute of each pixel pair from the sums of its pixels in the two
// windows, each shifted right by 4. While `dissolving`, pixels whose dither
// threshold is at or below `level` are black. Only attribute bytes are
// written, and nothing is read from the frame buffer.
void plasma_drawRows(pc::FarPtr screen, uint16_t firstRow, pc::FarPtr window0, pc::FarPtr window1, bool dissolving,
                     uint8_t level);

}  // namespace meridovante
