// Effect: plasma.
#pragma once

#include <cstdint>

namespace meridovante {

void plasma_init();
void plasma_update(uint16_t elapsedTicks);
void plasma_deinit();

}  // namespace meridovante
