// Effect: hxlogo.
#pragma once

#include <cstdint>

namespace meridovante {

void hxlogo_init();
void hxlogo_update(uint16_t elapsedTicks);
void hxlogo_deinit();

}  // namespace meridovante
