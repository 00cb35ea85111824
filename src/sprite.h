// 4-colour sprites for mode 04h.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

struct Sprite {
    pc::U8 width;
    pc::U8 height;
    pc::U8 unused;
    pc::U16 offset;
};
static_assert(sizeof(Sprite) == 5);

pc::NearPtr sprite_load(const char* name);
void sprite_destroy(pc::NearPtr sprites);
// ORs one frame into the mode-04h screen; skipped unless it lies inside the
// screen and inside a loaded file.
void sprite_draw(pc::NearPtr sprite, uint8_t frame, uint16_t x, uint16_t y);

}  // namespace meridovante
