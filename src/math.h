// The shared sine table.
#pragma once

#include <cstdint>

namespace meridovante {

// Entry i = 256 x sin(2 pi i / 256), truncated toward zero.
extern const int16_t sintab[256];

}  // namespace meridovante
