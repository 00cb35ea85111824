// Keeps the PC's virtual time in step with the host's wall clock.
//
// The program runs ahead of real time (its code takes no virtual time), so a
// front-end waits at each retrace until the wall clock reaches that
// retrace's virtual time. When the host falls behind by more than a frame,
// the retrace's picture is dropped and the machine runs on without waiting
// until it has caught up: the demo's timing (and its music) never slows
// down. A stall of more than a second (the process was stopped, a debugger)
// moves the anchor instead of racing through the lost time.
#pragma once

#include <chrono>
#include <cstddef>  // pc/clock.h uses size_t
#include <cstdint>

#include "pc/clock.h"

namespace host {

using WallClock = std::chrono::steady_clock;

class Pacer {
public:
    enum class Verdict { Show, Drop };

    static constexpr std::chrono::nanoseconds kMaxLag = std::chrono::seconds(1);

    // From now on virtual time `now` is wall time `wall`.
    void anchor(pc::Time now, WallClock::time_point wall);
    // The wall time at which virtual time `t` is due.
    WallClock::time_point due(pc::Time t) const;
    // The retrace at virtual time `t`, seen at wall time `wall`, in a display
    // timing whose frames last `framePeriod`: show it (after waiting until
    // due(t) when early) or drop it.
    Verdict judge(pc::Time t, WallClock::time_point wall, pc::Time framePeriod);

    uint64_t dropped() const { return dropped_; }
    uint64_t reanchored() const { return reanchored_; }

private:
    pc::Time virtualAnchor_ = 0;
    WallClock::time_point wallAnchor_{};
    uint64_t dropped_ = 0;
    uint64_t reanchored_ = 0;
};

// Oscillator periods per frame at `hz` (at least one).
pc::Time framePeriod(double hz);

}  // namespace host
