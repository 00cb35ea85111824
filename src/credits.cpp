#include "src/credits.h"

namespace meridovante {

// The eighth entry of the effect table, a placeholder that nothing selects:
// the credits are typed by the checkerboard and printed in the closing text.
void credits_init() {}
void credits_update(uint16_t) {}
void credits_deinit() {}

}  // namespace meridovante
