// Vertical fill of the lower screen rows from picture rows.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

extern pc::FarPtr scroll_source;

void scroll_vertical_setSource(pc::FarPtr source);
void scroll_vertical(uint16_t y);

}  // namespace meridovante
