// One run of the demo: builds the machine from the options, attaches the
// captures and the front-end, runs the program and reports how it ended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/options.h"

namespace host {

// Exit statuses of the binary besides the program's own (0, or 1 on its
// fatal paths) and 128 + N for a run ended by signal N.
inline constexpr int kExitBadOptions = 2;  // found before the run: nothing ran
inline constexpr int kExitMachineFault = 3;
inline constexpr int kExitCaptureFailed = 4;  // a capture asked for was not written in full

// Runs the demo program. Text the program prints goes to `out` once its
// display is gone; diagnostics (and --stats) go to `err`.
int runDemo(const Options& options, std::FILE* out, std::FILE* err);

// The same with any program in place of the demo (tests use a stand-in),
// which presents no frame after `lastFrame` when that is known.
int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err,
               std::optional<uint64_t> lastFrame = std::nullopt);

// A frame the options ask for (a capture's, or --start-frame) that a run
// ending after `lastFrame` (or after --frames) cannot reach, as a one-line
// error; empty when every one can be reached.
std::string unreachableFrame(const Options& options, std::optional<uint64_t> lastFrame);

// The processor time this process has used, user and system, in seconds.
double cpuSeconds();

}  // namespace host
