// Horizontal block move of the lower screen rows.
#pragma once

#include <cstdint>

namespace meridovante {

void scroll_horizontal(uint16_t y);

}  // namespace meridovante
