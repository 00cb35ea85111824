#include "src/plasma.h"

namespace meridovante {

void plasma_init() {}
void plasma_update(uint16_t) {}
void plasma_deinit() {}

}  // namespace meridovante
