#include "host/pacer.h"

#include <cmath>

namespace host {

namespace {
std::chrono::nanoseconds toWall(pc::Time t) {
    return std::chrono::nanoseconds(int64_t(pc::scaleTime(t, 1'000'000'000, pc::kOscillatorHz)));
}
}  // namespace

void Pacer::anchor(pc::Time now, WallClock::time_point wall) {
    virtualAnchor_ = now;
    wallAnchor_ = wall;
}

WallClock::time_point Pacer::due(pc::Time t) const {
    if (t <= virtualAnchor_) return wallAnchor_ - toWall(virtualAnchor_ - t);
    return wallAnchor_ + toWall(t - virtualAnchor_);
}

Pacer::Verdict Pacer::judge(pc::Time t, WallClock::time_point wall, pc::Time period) {
    const auto late = wall - due(t);
    if (late > kMaxLag) {
        anchor(t, wall);
        ++reanchored_;
        return Verdict::Show;
    }
    if (late > toWall(period)) {
        ++dropped_;
        return Verdict::Drop;
    }
    return Verdict::Show;
}

pc::Time framePeriod(double hz) {
    if (!(hz > 0)) return pc::kOscillatorHz / 60;
    return std::max<pc::Time>(1, pc::Time(std::llround(double(pc::kOscillatorHz) / hz)));
}

}  // namespace host
