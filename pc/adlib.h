// AdLib sound card: a Yamaha YM3812 (OPL2) on ports 388h/389h.
//
// Models: the index/status port 388h and the data port 389h; every register
// write stamped with the clock and applied to the chip at that time; the two
// OPL timers with their status flags; the chip itself is libadplug's Nuked
// OPL3 core kept in OPL2 mode (NEW = 0), with the OPL2's waveform rule (E0h-
// F5h writes only take effect while bit 5 of register 01h is set). Samples
// (mono, 16-bit, 49,716 Hz = oscillator / 288) are made on demand up to the
// clock's "now", so sound and picture stay in step in every front-end.
// Leaves out: the IRQ line (the card has none wired on the AdLib), CSM
// speech mode, the chip's write-busy timing (the program's delay reads are
// counted as bus cycles only).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/device.h"

namespace pc {

class Machine;

class AdLib : public PortDevice {
public:
    static constexpr Time kSamplePeriod = 288;  // oscillator periods per sample
    static constexpr uint32_t kSampleRateHz = 49'716;

    struct RegisterWrite {
        Time time;
        uint8_t reg;
        uint8_t value;
    };

    explicit AdLib(Machine& machine);
    ~AdLib() override;

    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

    // Sample output: off by default (nothing is synthesised, the fast path).
    void enableSamples(bool enabled);
    // Appends the samples from the last call up to the clock's now.
    void takeSamples(std::vector<int16_t>& out);
    // Keeps a timed log of register writes (for golden tests).
    void enableWriteLog(bool enabled) { logWrites_ = enabled; }
    const std::vector<RegisterWrite>& writeLog() const { return writes_; }

    // The value last written to each register (00h-FFh).
    const std::array<uint8_t, 256>& registers() const { return registers_; }

    void onTimer(int timer, Time at);

private:
    struct Chip;
    void renderUntil(Time t, std::vector<int16_t>* out);
    void applyToChip(uint8_t reg, uint8_t value);
    void writeTimerControl(uint8_t value);
    void scheduleTimer(int timer, Time from);

    static constexpr std::array<uint16_t, 2> kPorts{0x388, 0x389};
    Machine& machine_;
    std::unique_ptr<Chip> chip_;
    std::array<uint8_t, 256> registers_{};
    uint8_t index_ = 0;
    uint8_t status_ = 0;
    bool samplesEnabled_ = false;
    bool logWrites_ = false;
    uint64_t samplesMade_ = 0;  // sample k is due at time k * kSamplePeriod
    std::vector<int16_t> buffered_;
    std::vector<RegisterWrite> writes_;
};

}  // namespace pc
