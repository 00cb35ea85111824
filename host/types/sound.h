// The sound the run hands to front-ends and captures: the AdLib's 16-bit
// mono samples at the chip's own rate, 14.31818 MHz / 288.
#pragma once

#include <cstdint>

namespace host {

inline constexpr uint32_t kSoundRateHz = 49'716;

}  // namespace host
