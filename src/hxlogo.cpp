#include "src/hxlogo.h"

namespace meridovante {

void hxlogo_init() {}
void hxlogo_update(uint16_t) {}
void hxlogo_deinit() {}

}  // namespace meridovante
