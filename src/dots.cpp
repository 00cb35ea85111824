#include "src/dots.h"

namespace meridovante {

void dots_init() {}
void dots_update(uint16_t) {}
void dots_deinit() {}

}  // namespace meridovante
