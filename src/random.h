// The demo's random generator.
#pragma once

#include <cstdint>

namespace meridovante {

extern uint16_t g_seed;

void random_setSeed(uint16_t seed);
// Steps the generator and returns its high byte, 0 to 255.
uint16_t random_word();

}  // namespace meridovante
