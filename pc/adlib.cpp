#include "pc/adlib.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include "pc/machine.h"

namespace pc {

namespace {
// The OPL2 counts its timers in steps of 288 and 1152 chip clocks
// (3.579545 MHz = oscillator / 4): 80.4 and 321.8 microseconds.
constexpr Time kTimer1Step = 4 * 288;
constexpr Time kTimer2Step = 4 * 1152;
constexpr uint8_t kWaveformSelectEnable = 0x20;
// Bits 4-0 of the status byte read 00110b on an OPL2 (they tell it from an OPL3).
constexpr uint8_t kStatusLowBits = 0x06;
}  // namespace

struct AdLib::Chip {
    opl3_chip opl;
};

AdLib::AdLib(Machine& machine) : machine_(machine), chip_(std::make_unique<Chip>()) {
    OPL3_Reset(&chip_->opl, kSampleRateHz);
}

AdLib::~AdLib() = default;

void AdLib::enableSamples(bool enabled) {
    if (enabled && !samplesEnabled_) {
        const Time now = machine_.scheduler().now();
        samplesMade_ = (now + kSamplePeriod - 1) / kSamplePeriod;
    }
    samplesEnabled_ = enabled;
}

void AdLib::renderUntil(Time t, std::vector<int16_t>* out) {
    if (!samplesEnabled_) return;
    while (samplesMade_ * kSamplePeriod < t) {
        int16_t frame[2];
        OPL3_Generate(&chip_->opl, frame);
        if (out) out->push_back(frame[0]);  // with NEW = 0 both sides carry every channel
        ++samplesMade_;
    }
}

void AdLib::takeSamples(std::vector<int16_t>& out) {
    out.insert(out.end(), buffered_.begin(), buffered_.end());
    buffered_.clear();
    renderUntil(machine_.scheduler().now(), &out);
}

uint8_t AdLib::read(uint16_t port) {
    if (port != 0x388) return 0xFF;  // the data port is write-only
    return uint8_t(status_ | kStatusLowBits);
}

void AdLib::write(uint16_t port, uint8_t value) {
    if (port == 0x388) {
        index_ = value;
        return;
    }
    const Time now = machine_.scheduler().now();
    if (logWrites_) writes_.push_back(RegisterWrite{now, index_, value});
    registers_[index_] = value;
    switch (index_) {
        case 0x02: break;  // timer counts take effect when a timer starts
        case 0x03: break;
        case 0x04: writeTimerControl(value); return;
        default: break;
    }
    renderUntil(now, &buffered_);
    applyToChip(index_, value);
}

void AdLib::applyToChip(uint8_t reg, uint8_t value) {
    const bool waveform = reg >= 0xE0 && reg <= 0xF5;
    if (waveform && !(registers_[0x01] & kWaveformSelectEnable)) return;  // OPL2: kept as it was
    OPL3_WriteReg(&chip_->opl, reg, value);
}

void AdLib::writeTimerControl(uint8_t value) {
    if (value & 0x80) {  // reset the flags; the other bits are ignored
        status_ = 0;
        return;
    }
    registers_[0x04] = value;
    if (value & 0x01) scheduleTimer(1, machine_.scheduler().now());
    else machine_.scheduler().cancel(EventId::AdlibTimer1);
    if (value & 0x02) scheduleTimer(2, machine_.scheduler().now());
    else machine_.scheduler().cancel(EventId::AdlibTimer2);
}

void AdLib::scheduleTimer(int timer, Time from) {
    const uint8_t count = registers_[timer == 1 ? 0x02 : 0x03];
    const Time step = timer == 1 ? kTimer1Step : kTimer2Step;
    machine_.scheduler().schedule(timer == 1 ? EventId::AdlibTimer1 : EventId::AdlibTimer2,
                                  from + Time(256 - count) * step);
}

void AdLib::onTimer(int timer, Time at) {
    const uint8_t control = registers_[0x04];
    const uint8_t mask = timer == 1 ? 0x40 : 0x20;
    if (!(control & mask)) status_ |= uint8_t(0x80 | mask);
    scheduleTimer(timer, at);  // the counter reloads and runs on
}

}  // namespace pc
