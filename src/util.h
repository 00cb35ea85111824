// The emergency take-down, a host test and the shared work area.
#pragma once

#include <cstdint>

namespace meridovante {

inline constexpr uint16_t kScratchBufferBytes = 16384;
// A static work area in the near data segment; the rotozoom keeps its texture here.
extern uint8_t scratch_buffer[kScratchBufferBytes];

// Text mode back (if a graphics mode is set), timer and keyboard unhooked,
// log echo to standard output on. Safe at any point of the run.
void util_shutdown();
// 1 when DOS reports the OEM number FFh.
int16_t util_isDosbox();

}  // namespace meridovante
