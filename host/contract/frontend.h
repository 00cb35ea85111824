// What a front-end (window, terminal, recorder, or none) does during a run.
//
// The run owns the machine and the captures; a front-end only shows, paces,
// plays and feeds keys, through the console it is given. Every callback
// runs on the program's thread, from inside the machine (at a retrace or a
// presented frame).
//
// A run may start with frames that nobody watches (--start-frame): the
// machine runs them unpaced and their sound is discarded. `begin` marks the
// moment the viewer starts watching; only after it does `onRetrace` come.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/contract/console.h"

namespace host {

struct FrontEndStats {
    uint64_t presented = 0;  // retraces whose picture was shown (or written)
    uint64_t dropped = 0;    // retraces whose picture was dropped to keep pace
    uint64_t underruns = 0;  // audio blocks the device had to fill with silence
    std::string audio;       // what played the sound, for --stats
    double cpuSeconds = 0;   // spent by the front-end in a process of its own
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Before the program starts: open the display, the audio, the encoder.
    // False (with the reason) when this front-end cannot run here.
    virtual bool start(Console& console, std::string& error) = 0;
    // Whether the machine's samples are wanted (synthesis costs time).
    virtual bool wantsSound() const { return false; }
    // Whether the adapter's pictures are rendered (taking a frame at every
    // retrace costs a copy of video memory).
    virtual bool wantsPictures() const { return true; }
    // The viewer starts watching at the console's current time.
    virtual void begin(Console&) {}
    // The adapter began a vertical retrace and took its frame; the
    // console's sound is what the AdLib made since the previous call.
    virtual void onRetrace(Console&) {}
    // The program presented frame n.
    virtual void onFrame(Console&, uint64_t) {}
    // True once per request of the viewer to end the demo (window closed).
    virtual bool takeEndRequest() { return false; }
    // The program has ended (the console's sound is the rest of it): the
    // display goes away, the terminal is restored, the file is finished.
    // May throw AbortRun when a capture could not be completed.
    virtual void stop(Console&) {}
    virtual FrontEndStats stats() const { return {}; }
    // When the first picture reached the display (the start-up time, for --stats).
    virtual std::optional<std::chrono::steady_clock::time_point> firstShown() const { return std::nullopt; }
};

// The processor time this process has used, user and system, in seconds.
double cpuSeconds();

}  // namespace host
