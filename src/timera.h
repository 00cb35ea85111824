// The timer interrupt handler and its data.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace meridovante {

extern uint16_t timer_divider;
extern volatile uint32_t timer_frameCount;
extern pc::FarPtr timer_callback;

// Installed at vector 8.
void timer_handler();
// Vector 8 as it was before timer_init; lives beside the handler.
void timer_setPrevHandler(pc::FarPtr handler);
pc::FarPtr timer_getPrevHandler();

}  // namespace meridovante
