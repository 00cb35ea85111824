// Interrupt, termination and hang-up requests (SIGINT, SIGTERM, SIGHUP)
// while a run goes on. None ends the process by itself: the run looks at
// them at each retrace, ends the program the normal way at the first and
// at once at the second, and reports 128 + the signal; what waits on the
// host (the recorder's pipe) gives up sooner once one has come. A write to
// a closed pipe or socket fails with EPIPE instead of ending the process.
#pragma once

#include <csignal>

namespace host {

// The requests a run catches.
inline constexpr int kRunSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The disposition that runs `handler` (or SIG_IGN), with no other signal
// blocked meanwhile, for sigaction.
inline struct sigaction signalAction(void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    return action;
}

class RunSignals {
public:
    // Catches the three signals and ignores SIGPIPE until destroyed.
    RunSignals();
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;
};

// Requests that came since the last call.
int takeSignals();
// Requests that came since the run began (none outside one).
int signalsReceived();
// The latest request's signal number, 0 when none came.
int lastSignal();

// Passes each request on to process `pid` too (0: to none), as the viewer of
// a watched run does for the PC it shows, which ends the demo.
void passSignalsOn(int pid);

}  // namespace host
