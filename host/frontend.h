// What a front-end (window, terminal, recorder, or none) does during a run.
//
// The runner owns the machine and the captures; a front-end only shows,
// paces and feeds keys. Every callback runs on the program's thread, from
// inside the machine (at a retrace or a presented frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/options.h"
#include "pc/machine.h"

namespace host {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Before the program starts: open the display, start the audio.
    // False (with a message) when this front-end cannot run here.
    virtual bool start(pc::Machine& machine, std::string& error) = 0;
    // The adapter began a vertical retrace: show its frame, keep pace, take input.
    virtual void onRetrace(pc::Machine&) {}
    // The program presented frame n.
    virtual void onFrame(pc::Machine&, uint64_t) {}
    // The program has ended: the display goes away, the terminal is restored.
    virtual void stop(pc::Machine&) {}
    // Statistics for --stats.
    virtual uint64_t droppedFrames() const { return 0; }
    virtual uint64_t audioUnderruns() const { return 0; }
};

// No display, no pacing: as fast as the host allows.
std::unique_ptr<FrontEnd> makeHeadlessFrontEnd();

// Made by the front-ends that exist in this build; null when `kind` is not available.
std::unique_ptr<FrontEnd> makeWindowFrontEnd(const Options& options);
std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const Options& options);

}  // namespace host
