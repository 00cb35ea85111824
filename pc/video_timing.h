// The raster: where the beam is at any time, from the adapter's timing.
//
// Models: a frame of `linesPerFrame` lines of `dotsPerLine` dots of the
// adapter's dot clock, counted from an epoch on the machine's clock; the
// display-enable window in the top left corner (lines and dots from 0); the
// vertical sync pulse starting at the first dot of a line. Every time is
// derived from the epoch with exact integer arithmetic, so frame n starts at
// epoch + floor(n * frame dots * 14.31818 MHz / dot clock) and nothing
// drifts. The epoch moves only when the timing changes; the beam then keeps
// its line and dot where the new timing has them, or starts a new frame.
// Leaves out: horizontal sync and blanking positions (display enable ends at
// the end of the displayed dots; the rest of the line counts as blanking),
// interlace, and the run-away counters of registers changed mid-frame (a
// total below the current line starts a new frame at once).
// Facts: see the adapters; this file only counts.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct RasterTiming {
    static constexpr uint32_t kNoSync = 0xFFFFFFFF;

    uint64_t dotClockHz = kOscillatorHz;
    uint32_t dotsPerLine = 1;
    uint32_t linesPerFrame = 1;
    uint32_t displayDots = 0;     // display enable: dots [0, displayDots) ...
    uint32_t displayLines = 0;    // ... of lines [0, displayLines)
    uint32_t syncLine = kNoSync;  // first line of vertical sync, or kNoSync
    uint32_t syncLines = 0;

    friend bool operator==(const RasterTiming&, const RasterTiming&) = default;

    // The same timing made safe to count with: at least a dot and a line,
    // windows inside the frame, and a sync pulse that starts inside the frame
    // and ends before the next one starts (a pulse as long as the frame would
    // hold the sync bit on for good; it ends a line early instead).
    RasterTiming sane() const;
    bool hasSync() const { return syncLine != kNoSync; }
    uint64_t frameDots() const { return uint64_t(dotsPerLine) * linesPerFrame; }
    double refreshHz() const { return double(dotClockHz) / double(frameDots()); }
};

class RasterClock {
public:
    const RasterTiming& timing() const { return timing_; }

    // Frame 0 begins at `now`.
    void start(const RasterTiming& timing, Time now);
    // New timing from `now` on (sane() already applied by the caller).
    void retime(const RasterTiming& timing, Time now);

    bool inSync(Time t) const;
    bool displayEnabled(Time t) const;
    // The first time after `t` at which inSync() differs; kNever without sync.
    Time nextSyncEdge(Time t) const;
    // The first sync start after `t`; kNever without sync.
    Time nextSyncStart(Time t) const;
    // The first frame start after `t`.
    Time nextFrameStart(Time t) const;

private:
    uint64_t dotAt(Time t) const;        // dots since the epoch at time t
    Time timeOfDot(uint64_t dot) const;  // when that dot begins
    Time timeOfLine(uint64_t line) const { return timeOfDot(line * timing_.dotsPerLine); }

    RasterTiming timing_;
    Time epoch_ = 0;
};

}  // namespace pc
