/*
 * Converts between virtual and wall time along a line through one anchor pair, and judges each
 * retrace by how far behind that line it comes.
 */
#include "host/watching/pacer.h"

#include <cmath>

namespace host {

namespace {
std::chrono::nanoseconds toWall(VirtualTime t) {
    return std::chrono::nanoseconds(int64_t(scaledExactly(t, 1'000'000'000, kOscillatorHz)));
}
}  // namespace

void Pacer::anchor(VirtualTime now, WallClock::time_point wall) {
    virtualAnchor_ = now;
    wallAnchor_ = wall;
}

WallClock::time_point Pacer::due(VirtualTime t) const {
    if (t <= virtualAnchor_) return wallAnchor_ - toWall(virtualAnchor_ - t);
    return wallAnchor_ + toWall(t - virtualAnchor_);
}

Pacer::Verdict Pacer::judge(VirtualTime t, WallClock::time_point wall, VirtualTime period) {
    const auto late = wall - due(t);
    // Tested before the frame limit, which so long a lag would normally exceed too; after the new
    // anchor due(t) equals `wall`, so this picture needs no wait.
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

VirtualTime framePeriod(double hz) {
    // Written as a negation so that NaN takes the 60 Hz fallback as well as zero and negative
    // rates.
    if (!(hz > 0)) return kOscillatorHz / 60;
    return std::max<VirtualTime>(1, VirtualTime(std::llround(double(kOscillatorHz) / hz)));
}

}  // namespace host
