// One run of the demo: builds the machine from the options, attaches the
// captures and the front-end, runs the program and reports how it ended.
//
// The run is the only part of the host that sees the machine and the
// program. Front-ends see it through the console (host/contract/console.h);
// what the entry composes around it (which front-end, a watching session)
// comes in as RunParts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/contract/capture_report.h"
#include "host/contract/console.h"
#include "host/contract/copy_point.h"
#include "host/contract/exit_status.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"
#include "pc/machine.h"

namespace host {

// A front-end made for a run and started on its console, or null with the
// exit status to end with (the reason said or reported already).
struct StartedFrontEnd {
    std::unique_ptr<FrontEnd> frontEnd;
    int failure = 0;
};
using FrontEndChoice = std::function<StartedFrontEnd(Console& console, CaptureReport& report)>;

struct RunParts {
    // The demo's main, or a stand-in; its result is the run's exit status.
    std::function<int()> program;
    // The program presents no frame after this one, when that is known.
    std::optional<uint64_t> lastFrame;
    // Makes and starts the front-end; none: headless.
    FrontEndChoice frontEnd;
    // A watching session's, in the process that runs the PC.
    CopyPoint* copies = nullptr;
};

// Runs the program. Text the program prints goes to `out` once its display
// is gone; diagnostics (and --stats) go to `err`. The exit status.
int runShow(const Options& options, const RunParts& parts, std::FILE* out, std::FILE* err);

// A frame the options ask for (a capture's, or --start-frame) that a run
// ending after `lastFrame` (or after --frames) cannot reach, as a one-line
// error; empty when every one can be reached.
std::string unreachableFrame(const Options& options, std::optional<uint64_t> lastFrame);

// The PC the options describe; its start time of day is the host's local
// time when they give none, and its folder is left for the run to choose.
pc::MachineConfig machineConfig(const Options& options);

// No display, no pacing: as fast as the host allows, with a line of progress
// on `err` when it is a terminal.
std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(const Options& options, std::FILE* err);

}  // namespace host
