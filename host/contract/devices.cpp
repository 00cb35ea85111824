#include "host/contract/devices.h"

#include <thread>

namespace host {

namespace {

class SteadyWallTime final : public WallTime {
public:
    WallClock::time_point now() const override { return WallClock::now(); }
    void sleepUntil(WallClock::time_point t) const override { std::this_thread::sleep_until(t); }
};

}  // namespace

std::shared_ptr<const WallTime> hostWallTime() {
    static const auto clock = std::make_shared<const SteadyWallTime>();
    return clock;
}

}  // namespace host
