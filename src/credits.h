// Effect: credits.
#pragma once

#include <cstdint>

namespace meridovante {

void credits_init();
void credits_update(uint16_t elapsedTicks);
void credits_deinit();

}  // namespace meridovante
