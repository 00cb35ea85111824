// Intel 8253/8254 programmable interval timer.
//
// Models: channel 0 driving IRQ0 in every mode as a periodic rate generator
// (modes 2 and 3 exactly; the one-shot modes are not used on the PC's IRQ0
// and run as mode 2), count 0 meaning 65536, the control word on 43h that
// stops the counter until its new count arrives, low-then-high count loading
// on 40h, a new count written without a control word taking over at the end
// of the running period, the latch command and count read-back. Channels 1
// and 2 keep their control words and counts but drive nothing.
// Leaves out: BCD counting (the count is taken as binary), gate inputs, the
// 8254 read-back command, the speaker.
// Facts: input clock = oscillator / 12 = 1,193,181.8 Hz; both mode 2 and mode
// 3 raise IRQ0 (rising edge) once per N input clocks; the BIOS programs 36h
// with count 0 (18.2065 Hz).
#pragma once

#include <array>
#include <cstdint>

#include "pc/device.h"

namespace pc {

class Machine;

class Pit : public PortDevice {
public:
    static constexpr Time kInputDivider = 12;

    explicit Pit(Machine& machine) : machine_(machine) {}

    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

    // Power-on state as the BIOS leaves it: channel 0 in mode 3, count 65536,
    // counting from time 0.
    void reset();
    // The scheduled IRQ0 edge has come.
    void onChannel0Edge(Time at);

    uint32_t channel0Reload() const { return channels_[0].reload; }
    uint8_t channel0Mode() const { return channels_[0].mode; }

private:
    struct Channel {
        uint8_t access = 3;  // 1 low, 2 high, 3 low then high
        uint8_t mode = 3;
        uint32_t reload = 65536;  // count in use
        uint32_t pending = 0;     // count that takes over at the next reload, 0 = none
        bool running = false;
        bool highNext = false;  // writing: next byte is the high byte
        bool readHighNext = false;
        uint16_t written = 0;  // low byte while a low/high pair is written
        bool latched = false;
        uint16_t latch = 0;
        Time periodStart = 0;  // time of the latest reload (channel 0)
    };

    void loadCount(int index, uint32_t count);
    uint16_t currentCount(int index) const;
    void scheduleEdge();

    static constexpr std::array<uint16_t, 4> kPorts{0x40, 0x41, 0x42, 0x43};
    Machine& machine_;
    std::array<Channel, 3> channels_{};
};

}  // namespace pc
