#include "pc/pit.h"

#include "pc/machine.h"

namespace pc {

namespace {
constexpr Time roundUpToInputClock(Time t) {
    return (t + Pit::kInputDivider - 1) / Pit::kInputDivider * Pit::kInputDivider;
}
}  // namespace

void Pit::reset() {
    channels_ = {};
    Channel& c0 = channels_[0];
    c0.access = 3;
    c0.mode = 3;
    c0.reload = 65536;
    c0.running = true;
    c0.periodStart = machine_.scheduler().now();
    scheduleEdge();
}

void Pit::scheduleEdge() {
    const Channel& c0 = channels_[0];
    if (c0.running)
        machine_.scheduler().schedule(EventId::PitChannel0, c0.periodStart + Time(c0.reload) * kInputDivider);
    else machine_.scheduler().cancel(EventId::PitChannel0);
}

void Pit::onChannel0Edge(Time at) {
    Channel& c0 = channels_[0];
    if (!c0.running) return;
    c0.periodStart = at;
    if (c0.pending) {
        c0.reload = c0.pending;
        c0.pending = 0;
    }
    machine_.pic().raise(0);
    scheduleEdge();
}

uint16_t Pit::currentCount(int index) const {
    const Channel& c = channels_[size_t(index)];
    if (index != 0 || !c.running) return uint16_t(c.reload);
    const Time elapsed = (machine_.scheduler().now() - c.periodStart) / kInputDivider;
    const uint32_t left = c.reload - uint32_t(elapsed % c.reload);
    // Mode 3 counts down by two per clock, through each half of the period.
    if (c.mode == 3) return uint16_t((left * 2) % c.reload);
    return uint16_t(left);
}

void Pit::loadCount(int index, uint32_t count) {
    Channel& c = channels_[size_t(index)];
    if (count == 0) count = 65536;
    if (index != 0) {
        c.reload = count;
        return;
    }
    if (c.running) {
        c.pending = count;  // takes over when the running period ends
        return;
    }
    c.reload = count;
    c.pending = 0;
    c.running = true;
    c.periodStart = roundUpToInputClock(machine_.scheduler().now());
    scheduleEdge();
}

uint8_t Pit::read(uint16_t port) {
    if (port == 0x43) return 0xFF;  // the 8253 control register is write-only
    Channel& c = channels_[port - 0x40u];
    const uint16_t value = c.latched ? c.latch : currentCount(port - 0x40);
    uint8_t byte;
    switch (c.access) {
        // clang-format off
        case 1: byte = uint8_t(value); c.latched = false; break;
        case 2: byte = uint8_t(value >> 8); c.latched = false; break;
        // clang-format on
        default:
            byte = c.readHighNext ? uint8_t(value >> 8) : uint8_t(value);
            if (c.readHighNext) c.latched = false;
            c.readHighNext = !c.readHighNext;
            break;
    }
    return byte;
}

void Pit::write(uint16_t port, uint8_t value) {
    if (port == 0x43) {
        const int index = value >> 6;
        if (index == 3) return;  // 8254 read-back: not on the 8253
        Channel& c = channels_[size_t(index)];
        const uint8_t access = (value >> 4) & 3;
        if (access == 0) {  // latch the count
            if (!c.latched) {
                c.latch = currentCount(index);
                c.latched = true;
                c.readHighNext = false;
            }
            return;
        }
        c.access = access;
        c.mode = (value >> 1) & 7;
        if (c.mode > 5) c.mode &= 3;  // 6 and 7 are aliases of 2 and 3
        c.highNext = false;
        c.readHighNext = false;
        c.latched = false;
        c.pending = 0;
        if (index == 0) {
            c.running = false;  // a control word stops the counter until its count
            scheduleEdge();
        }
        return;
    }
    const int index = port - 0x40;
    Channel& c = channels_[size_t(index)];
    switch (c.access) {
        case 1: loadCount(index, value); break;
        case 2: loadCount(index, uint32_t(value) << 8); break;
        default:
            if (!c.highNext) {
                c.written = value;  // the counter goes on until the pair is complete
                c.highNext = true;
            } else {
                c.highNext = false;
                loadCount(index, uint32_t(c.written) | (uint32_t(value) << 8));
            }
            break;
    }
}

}  // namespace pc
