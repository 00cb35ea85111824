// Effect: rotozoom.
#pragma once

#include <cstdint>

namespace meridovante {

void rotozoom_init();
void rotozoom_update(uint16_t elapsedTicks);
void rotozoom_deinit();

}  // namespace meridovante
