// One run of the demo: builds the machine from the options, attaches the
// captures and the front-end, runs the program and reports how it ended.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

#include "host/options.h"

namespace host {

// Exit statuses of the binary besides the program's own.
inline constexpr int kExitBadOptions = 2;
inline constexpr int kExitMachineFault = 3;
inline constexpr int kExitCaptureFailed = 4;  // --record could not start or finish

// Runs the demo program. Text the program prints goes to `out` once its
// display is gone; diagnostics (and --stats) go to `err`.
int runDemo(const Options& options, std::FILE* out, std::FILE* err);

// The same with any program in place of the demo (tests use a stand-in).
int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err);

}  // namespace host
