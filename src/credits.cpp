#include "src/credits.h"

namespace meridovante {

void credits_init() {}
void credits_update(uint16_t) {}
void credits_deinit() {}

}  // namespace meridovante
