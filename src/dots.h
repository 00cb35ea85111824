// Effect: dots.
#pragma once

#include <cstdint>

namespace meridovante {

void dots_init();
void dots_update(uint16_t elapsedTicks);
void dots_deinit();

}  // namespace meridovante
