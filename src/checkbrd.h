// Effect: checkerboard.
#pragma once

#include <cstdint>

namespace meridovante {

void checkerboard_init();
void checkerboard_update(uint16_t elapsedTicks);
void checkerboard_deinit();

}  // namespace meridovante
