/*
 * A linear congruential generator: seed 0 steps to 25310 and returns 98.
 */
#include "src/random.h"

namespace meridovante {

uint16_t g_seed = 0;

void random_setSeed(uint16_t seed) { g_seed = seed; }

uint16_t random_word() {
    g_seed = uint16_t(g_seed * 21401u + 25310u);
    return g_seed >> 8;
}

}  // namespace meridovante
