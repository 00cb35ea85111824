// The 50 Hz timer: set-up, shut-down and tick bookkeeping for the main flow.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

inline constexpr uint32_t TimerFrequencyHz = 50;
inline constexpr uint32_t BaseFrequencyHz = 1193182;

void timer_init();
void timer_deinit();
// Installs or replaces the per-tick callback (a far routine); null removes it.
void timer_setCallback(pc::FarPtr callback);
void timer_start();
uint32_t timer_getTicks();
// Ticks since the previous timer_update or timer_start.
uint32_t timer_update();
uint32_t timer_getElapsedTicks();

}  // namespace meridovante
