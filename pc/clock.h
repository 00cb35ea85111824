// Virtual time and the event scheduler.
//
// Models: one integer clock counting periods of the PC's 14.31818 MHz master
// oscillator, from which the CGA dot clock, the 8253's 1.19318 MHz input
// (divided by 12) and the OPL2's sample clock (divided by 288) are derived
// exactly. Devices book events on it; the machine fires them in time order as
// the clock passes them.
// Leaves out: the CPU's own instruction timing. Program code takes no time;
// only bus cycles to ports do (see Machine).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace pc {

// Periods of the 14.31818 MHz oscillator.
using Time = uint64_t;

inline constexpr uint64_t kOscillatorHz = 14'318'180;
inline constexpr Time kNever = std::numeric_limits<Time>::max();

// Seconds and the clock, for reports and options (never for timing).
constexpr double toSeconds(Time t) { return double(t) / double(kOscillatorHz); }
constexpr Time fromMicroseconds(uint64_t us) { return us * kOscillatorHz / 1'000'000; }

// floor(count * numerator / denominator) without overflow, for event times
// derived from other crystals (EGA 16.257 MHz, VGA 28.322 MHz).
__extension__ typedef unsigned __int128 Wide;
constexpr Time scaleTime(uint64_t count, uint64_t numerator, uint64_t denominator) {
    return Time(Wide(count) * numerator / denominator);
}

enum class EventId : uint8_t { PitChannel0, Retrace, KeyboardByte, AdlibTimer1, AdlibTimer2, Count };

class Scheduler {
public:
    Time now() const { return now_; }
    Time nextEventTime() const { return next_; }

    void schedule(EventId id, Time at) {
        at_[size_t(id)] = at;
        refresh();
    }
    void cancel(EventId id) { schedule(id, kNever); }
    Time scheduledTime(EventId id) const { return at_[size_t(id)]; }

    // The earliest event due at or before `limit`, removed from the book, or
    // EventId::Count when there is none. The clock moves to its time (it
    // never moves back).
    EventId takeDue(Time limit) {
        if (next_ > limit) return EventId::Count;
        size_t best = 0;
        for (size_t i = 1; i < at_.size(); ++i)
            if (at_[i] < at_[best]) best = i;
        if (at_[best] > now_) now_ = at_[best];
        at_[best] = kNever;
        refresh();
        return EventId(best);
    }

    void advanceTo(Time t) {
        if (t > now_) now_ = t;
    }

private:
    void refresh() {
        next_ = kNever;
        for (Time t : at_)
            if (t < next_) next_ = t;
    }

    Time now_ = 0;
    Time next_ = kNever;
    std::array<Time, size_t(EventId::Count)> at_ = [] {
        std::array<Time, size_t(EventId::Count)> a{};
        a.fill(kNever);
        return a;
    }();
};

}  // namespace pc
