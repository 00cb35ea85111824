// What a front-end sees of the PC: its virtual time, its display (refresh
// rate and picture), its keyboard and its sound. The run carries it out on
// the machine; a front-end needs nothing else of the PC, so it can be driven
// by a stand-in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/video.h"
#include "pc/video_scanout.h"

namespace host {

// The AdLib's rate: the sound comes as 16-bit mono samples at this rate.
inline constexpr uint32_t kSoundRateHz = pc::AdLib::kSampleRateHz;

// A picture kept from one update to the next, so that only what changed is
// drawn again.
struct KeptPicture {
    pc::RgbFrame frame;
    // One flag a line of `frame`: set where the last update drew it anew.
    std::vector<uint8_t> changed;
    // What the lines were last drawn from (the console's own record).
    pc::ScanoutMemo memo;
    // The same for a console whose machine runs in another process.
    uint64_t generation = 0;
};

// Where a viewer may ask the show to go.
enum class Jump { NextEffect, PreviousEffect };

class Console {
public:
    virtual ~Console() = default;

    // The PC's virtual time now.
    virtual pc::Time now() const = 0;
    // The refresh rate of the adapter's current display timing, in Hz.
    virtual double refreshHz() const = 0;
    // Brings `picture` to the frame the adapter took at its latest retrace.
    virtual void updatePicture(KeptPicture& picture) const = 0;
    // Scan codes (set 1) for the keyboard, which sends them at its own pace.
    virtual void pressKeys(std::span<const uint8_t> scanCodes) = 0;
    // The samples the AdLib made since the previous retrace (since watching
    // began, for the first one; at the end of the run, the rest). Empty
    // unless the front-end wants sound.
    virtual std::span<const int16_t> sound() const = 0;

    // Asks for the show to go on at the start of another effect from the
    // next retrace on, exactly as a run started there: empty when that will
    // happen, else why it cannot (as the viewer is told).
    virtual std::string jump(Jump) { return "no jumps in this run"; }
    // True once the run is being ended from outside (a signal): a paused
    // front-end lets the machine go on to its end.
    virtual bool ending() const { return false; }
};

}  // namespace host
