#include "src/scrollh.h"

namespace meridovante {

void scroll_horizontal(uint16_t) {}

}  // namespace meridovante
