// The rotozoom's drawing loop.
#pragma once

#include <cstdint>

namespace meridovante {

// Mapping of the frame, set by rotozoom_update.
extern int16_t du, dv, u, v;

// Draws all 100 rows from the texture in scratch_buffer; leaves u, v at the values for row 100.
void rotozoom_draw();

}  // namespace meridovante
