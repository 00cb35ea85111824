// The rotozoom's drawing loop.
#pragma once

#include <cstdint>

namespace meridovante {

// Mapping of the frame, set by rotozoom_update.
extern int16_t du, dv, u, v;

// The texture in scratch_buffer is in place: the drawing loop takes it, in a
// form of its own if it keeps one (which rotozoom_freeTexture releases).
void rotozoom_loadTexture();
void rotozoom_freeTexture();
// Draws all 100 rows from the texture; leaves u, v at the values for row 100.
void rotozoom_draw();

}  // namespace meridovante
