#include "src/kefmov.h"

namespace meridovante {

const int8_t kef_move_table[256] = {};

}  // namespace meridovante
