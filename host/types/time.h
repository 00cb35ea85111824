// The PC's virtual time as the host sees it: periods of the PC's 14.31818 MHz
// master oscillator, counted from power-on. The run takes it from the
// machine's clock; front-ends pace and stamp with it.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

using VirtualTime = uint64_t;

inline constexpr uint64_t kOscillatorHz = 14'318'180;

// Seconds, for reports (never for timing).
constexpr double toSeconds(VirtualTime t) { return double(t) / double(kOscillatorHz); }

// floor(count * numerator / denominator) without overflow.
constexpr uint64_t scaledExactly(uint64_t count, uint64_t numerator, uint64_t denominator) {
    __extension__ typedef unsigned __int128 Wide;
    return uint64_t(Wide(count) * numerator / denominator);
}

// The host's own time, for pacing to the wall clock.
using WallClock = std::chrono::steady_clock;

}  // namespace host
