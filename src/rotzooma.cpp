#include "src/rotzooma.h"

namespace meridovante {

int16_t du = 0, dv = 0, u = 0, v = 0;

void rotozoom_draw() {}

}  // namespace meridovante
