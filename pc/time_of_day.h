// The time of day as the BIOS counts it and DOS reports it.
//
// The BIOS keeps the time as interval-timer ticks since midnight at its rate
// of 1193182 / 65536 Hz (about 18.2 a second); DOS turns the count into
// hours, minutes, seconds and hundredths (INT 21h 2Ch) with the rate taken
// as 1193180 Hz, as FreeDOS and DOSBox do. A clock set to a time holds the
// nearest tick, so it reads back up to a few hundredths off (12:00:00.00
// reads 11:59:59.99). Shared by the emulated PC and the DOS build's test
// clock, so that both show the same time for the same setting.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace pc::time_of_day {

inline constexpr uint32_t kHundredthsPerDay = 8'640'000;
inline constexpr uint64_t kDosPitHz = 1'193'180;

// The tick count nearest to a time of day.
constexpr uint32_t nearestTick(uint32_t hundredths) {
    const uint64_t h = hundredths % kHundredthsPerDay;
    return uint32_t((h * kDosPitHz * 2 / 6553600 + 1) / 2);
}

// The time of day DOS reports for a tick count, in hundredths.
constexpr uint32_t hundredthsAt(uint32_t ticks) {
    return uint32_t(uint64_t(ticks) * 6553600 / kDosPitHz % kHundredthsPerDay);
}

// INT 21h 2Ch's answer for a time of day: CH hours, CL minutes, DH seconds,
// DL hundredths.
inline void setDosTime(Regs& r, uint32_t hundredths) {
    r.setCh(uint8_t(hundredths / 360000));
    r.setCl(uint8_t(hundredths / 6000 % 60));
    r.setDh(uint8_t(hundredths / 100 % 60));
    r.setDl(uint8_t(hundredths % 100));
}

}  // namespace pc::time_of_day
