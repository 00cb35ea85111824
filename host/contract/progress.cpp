#include "host/contract/progress.h"

#include <unistd.h>

#include <algorithm>

#include "host/types/show.h"

namespace host {

namespace {
constexpr auto kEvery = std::chrono::milliseconds(250);
}

Progress::Progress(std::FILE* err, const Options& options)
    : err_(err),
      terminal_(err && isatty(fileno(err))),
      first_(options.startFrame),
      last_(options.frames ? std::min(*options.frames, kShowEnd) : kShowEnd) {}

void Progress::onFrame(uint64_t frame, VirtualTime now) {
    if (!terminal_) return;
    const auto wall = std::chrono::steady_clock::now();
    // The speed is the watched part's: frames run ahead unwatched do not count.
    if (!virtualStart_) {
        virtualStart_ = now;
        wallStart_ = shownAt_ = wall;
    }
    if (wall - shownAt_ < kEvery) return;
    shownAt_ = wall;
    const double seconds = std::chrono::duration<double>(wall - wallStart_).count();
    const double speed = seconds > 0 ? toSeconds(now - *virtualStart_) / seconds : 0;
    const double done = last_ > first_
                            ? 100.0 * double(std::min(frame, last_) - std::min(frame, first_)) / double(last_ - first_)
                            : 100.0;
    std::fprintf(err_, "\rmeridovante: frame %llu of %llu (%.0f %%), %.1fx real time\x1b[K", (unsigned long long)frame,
                 (unsigned long long)last_, done, speed);
    std::fflush(err_);
    shown_ = true;
}

void Progress::clear() {
    if (!shown_) return;
    std::fputs("\r\x1b[K", err_);
    std::fflush(err_);
    shown_ = false;
}

}  // namespace host
