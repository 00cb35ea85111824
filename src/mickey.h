// Effect: mickey.
#pragma once

#include <cstdint>

namespace meridovante {

void mickey_init();
void mickey_update(uint16_t elapsedTicks);
void mickey_deinit();

}  // namespace meridovante
