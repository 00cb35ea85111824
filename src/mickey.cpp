#include "src/mickey.h"

namespace meridovante {

void mickey_init() {}
void mickey_update(uint16_t) {}
void mickey_deinit() {}

}  // namespace meridovante
