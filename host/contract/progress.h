// One line of progress on standard error while long headless work goes on
// (a whole headless show, --wav, --record): the frame, how much of the run
// that is, and the speed against real time, four times a second at most,
// cleared at the end. Nothing at all when the stream is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "host/options/options.h"
#include "host/types/time.h"

namespace host {

class Progress {
public:
    // The run ends after --frames or the show's last frame; it is watched
    // from --start-frame on.
    Progress(std::FILE* err, const Options& options);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The program presented `frame` at virtual time `now`.
    void onFrame(uint64_t frame, VirtualTime now);
    // Takes the line away (before what is said at the end).
    void clear();

private:
    std::FILE* err_;
    bool terminal_;
    uint64_t first_, last_;
    std::optional<VirtualTime> virtualStart_;
    std::chrono::steady_clock::time_point wallStart_, shownAt_{};
    bool shown_ = false;
};

}  // namespace host
