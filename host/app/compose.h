// The program's entry composes a run from the rooms of the host: the run
// of the machine, the front-end the options choose, and a watching session
// around them when the demo may be shown in a window or a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "host/contract/devices.h"
#include "host/options/options.h"

namespace host {

// Runs the demo as the options ask: the exit status.
int runDemo(const Options& options, std::FILE* out, std::FILE* err);

// The same with any program in place of the demo (tests use a stand-in),
// which presents no frame after `lastFrame` when that is known.
int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err,
               std::optional<uint64_t> lastFrame = std::nullopt);

// What a watched front-end uses of this host: its steady clock, its sound
// device, its terminal and the recorder F9 starts.
HostDevices hostDevices();

}  // namespace host
