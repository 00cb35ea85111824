#include "src/rotozoom.h"

namespace meridovante {

void rotozoom_init() {}
void rotozoom_update(uint16_t) {}
void rotozoom_deinit() {}

}  // namespace meridovante
