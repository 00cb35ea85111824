// What a front-end sees of the PC: its virtual time, its display (refresh
// rate and picture), its keyboard and its sound. The run carries it out on
// the machine; a front-end needs nothing else of the PC, so it can be driven
// by a stand-in.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/types/picture.h"
#include "host/types/sound.h"
#include "host/types/time.h"

namespace host {

// Where a viewer may ask the show to go.
enum class Jump { NextEffect, PreviousEffect };

class Console {
public:
    virtual ~Console() = default;

    // The PC's virtual time now.
    virtual VirtualTime now() const = 0;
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
    // True once the run is being ended from outside (a signal, or the PC's
    // process is lost): a paused front-end lets the machine go on to its end.
    virtual bool ending() const { return false; }
    // The viewer has asked for the end (Escape, the window closed): a
    // session does not start the show again for --loop then.
    virtual void viewerLeaves() {}
};

}  // namespace host
