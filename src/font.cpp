#include "src/font.h"

namespace meridovante {

void font_init() {}
pc::NearPtr font_loadFromFile(const char*, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t) { return 0; }
void font_destroy(pc::NearPtr) {}
void font_drawChar(pc::NearPtr, int8_t, pc::FarPtr, uint8_t, uint8_t) {}
void font_drawString(pc::NearPtr, const char*, pc::FarPtr, uint8_t, uint8_t) {}

}  // namespace meridovante
