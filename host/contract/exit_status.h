// How a run ends, as the process's exit status: the program's own (0, or 1
// on its fatal paths), these, or 128 + N for a run ended by signal N.
#pragma once

namespace host {

inline constexpr int kExitBadOptions = 2;  // found before the run: nothing ran
inline constexpr int kExitMachineFault = 3;
inline constexpr int kExitCaptureFailed = 4;  // a capture asked for was not written in full

// Thrown from the host's side of a run (a front-end, a capture, a second
// Ctrl+C) to end the run at once with `status`. The machine and the program
// let it pass; the run catches it.
struct AbortRun {
    int status;
};

}  // namespace host
