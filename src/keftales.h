// Effect: keftales.
#pragma once

#include <cstdint>

namespace meridovante {

void keftales_init();
void keftales_update(uint16_t elapsedTicks);
void keftales_deinit();

}  // namespace meridovante
