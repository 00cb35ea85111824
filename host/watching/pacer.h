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
#include <cstdint>

#include "host/types/time.h"

namespace host {

class Pacer {
public:
    enum class Verdict { Show, Drop };

    static constexpr std::chrono::nanoseconds kMaxLag = std::chrono::seconds(1);

    // From now on virtual time `now` is wall time `wall`.
    void anchor(VirtualTime now, WallClock::time_point wall);
    // The wall time at which virtual time `t` is due.
    WallClock::time_point due(VirtualTime t) const;
    // The retrace at virtual time `t`, seen at wall time `wall`, in a display
    // timing whose frames last `framePeriod`: show it (after waiting until
    // due(t) when early) or drop it.
    Verdict judge(VirtualTime t, WallClock::time_point wall, VirtualTime framePeriod);

    uint64_t dropped() const { return dropped_; }
    uint64_t reanchored() const { return reanchored_; }

private:
    VirtualTime virtualAnchor_ = 0;
    WallClock::time_point wallAnchor_{};
    uint64_t dropped_ = 0;
    uint64_t reanchored_ = 0;
};

// Oscillator periods per frame at `hz` (at least one).
VirtualTime framePeriod(double hz);

}  // namespace host
