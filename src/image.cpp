#include "src/image.h"

namespace meridovante {

pc::FarPtr image_load(const char*) { return {}; }
uint32_t image_dataSize(pc::FarPtr) { return 0; }
void image_destroy(pc::FarPtr) {}
void image_draw(pc::FarPtr, pc::FarPtr, int16_t, int16_t) {}
void image_drawRaw(pc::FarPtr, pc::FarPtr, int16_t, int16_t) {}
void image_drawRawCol(pc::FarPtr, pc::FarPtr, int16_t, int16_t, uint8_t) {}
void image_saveCGA(const char*, const uint8_t*, int16_t, int16_t, const uint8_t*) {}

}  // namespace meridovante
