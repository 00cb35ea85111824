#include "src/scrollv.h"

namespace meridovante {

pc::FarPtr scroll_source{};

void scroll_vertical_setSource(pc::FarPtr source) { scroll_source = source; }
void scroll_vertical(uint16_t) {}

}  // namespace meridovante
