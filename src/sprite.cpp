#include "src/sprite.h"

namespace meridovante {

pc::NearPtr sprite_load(const char*) { return 0; }
void sprite_destroy(pc::NearPtr) {}
void sprite_draw(pc::NearPtr, uint8_t, uint16_t, uint16_t) {}

}  // namespace meridovante
