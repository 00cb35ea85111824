// The twin-layer wobble's row-shift table.
#pragma once

#include <cstdint>

namespace meridovante {

// Entry i = 32 x sin(2 pi i / 256), rounded to the nearest integer.
extern const int8_t kef_move_table[256];

}  // namespace meridovante
