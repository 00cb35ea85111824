#include "src/checkbrd.h"

namespace meridovante {

void checkerboard_init() {}
void checkerboard_update(uint16_t) {}
void checkerboard_deinit() {}

}  // namespace meridovante
