// Watching the machine: port accesses, interrupts with their registers, IRQ
// deliveries, vector changes and C-runtime file reads.
//
// Observers are for tests and for `--trace FILE`; with none attached the
// machine pays one branch per event.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/clock.h"

namespace pc {

class TraceObserver {
public:
    virtual ~TraceObserver() = default;
    // depth 0 is the program's main flow, 1 and more interrupt level.
    virtual void portRead(Time, int /*depth*/, uint16_t /*port*/, uint8_t /*value*/, bool /*owned*/) {}
    virtual void portWrite(Time, int /*depth*/, uint16_t /*port*/, uint8_t /*value*/, bool /*owned*/) {}
    virtual void softwareInterrupt(Time, int /*depth*/, uint8_t /*number*/, const Regs& /*in*/, const Regs& /*out*/) {}
    virtual void irqDelivered(Time, int /*line*/, uint8_t /*vector*/) {}
    virtual void vectorChanged(Time, uint8_t /*vector*/, FarPtr /*from*/, FarPtr /*to*/) {}
    virtual void interruptFlag(Time, int /*depth*/, bool /*enabled*/) {}
    virtual void farTransfer(Time, int /*depth*/, FarPtr /*target*/, bool /*jump*/) {}
    virtual void fileRead(Time, size_t /*requested*/, size_t /*got*/) {}
    virtual void frameObserved(Time, uint64_t /*frame*/) {}
};

class Trace {
public:
    bool active() const { return !observers_.empty(); }
    void attach(TraceObserver* observer) { observers_.push_back(observer); }
    void detach(TraceObserver* observer);

    template <class Fn>
    void each(Fn&& fn) {
        for (TraceObserver* o : observers_) fn(*o);
    }

private:
    std::vector<TraceObserver*> observers_;
};

// One line per event, time in microseconds, for `--trace FILE`.
class TextTraceWriter : public TraceObserver {
public:
    explicit TextTraceWriter(std::FILE* out) : out_(out) {}

    void portRead(Time, int, uint16_t, uint8_t, bool) override;
    void portWrite(Time, int, uint16_t, uint8_t, bool) override;
    void softwareInterrupt(Time, int, uint8_t, const Regs&, const Regs&) override;
    void irqDelivered(Time, int, uint8_t) override;
    void vectorChanged(Time, uint8_t, FarPtr, FarPtr) override;
    void interruptFlag(Time, int, bool) override;
    void farTransfer(Time, int, FarPtr, bool) override;
    void fileRead(Time, size_t, size_t) override;
    void frameObserved(Time, uint64_t) override;

private:
    void stamp(Time t, int depth);
    std::FILE* out_;
};

}  // namespace pc
