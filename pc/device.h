// What a device on the I/O bus offers the machine.
#pragma once

#include <cstdint>
#include <span>

#include "pc/clock.h"

namespace pc {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    // The ports it decodes (10-bit ISA addresses).
    virtual std::span<const uint16_t> ports() const = 0;
    virtual uint8_t read(uint16_t port) = 0;
    virtual void write(uint16_t port, uint8_t value) = 0;
    // For a status port that a program polls: the earliest time after `now`
    // at which a read could return something other than a read at `now`
    // returned. A read that repeats the one before it with the same result
    // lasts until then (or until the next event), so polling loops are cheap.
    virtual Time stableUntil(uint16_t /*port*/, Time now) const { return now; }
    // Bits of a polled port that flicker too fast for a loop to be waiting on
    // them (a status port's line-rate bits). Their changes alone do not count
    // as progress when the machine looks for a loop that can never end.
    virtual uint8_t pollingNoise(uint16_t /*port*/) const { return 0; }
};

}  // namespace pc
