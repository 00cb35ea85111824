#include "host/watching.h"

#include <thread>

#include "host/audio_output.h"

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

Watching::Watching(bool mute, HostDevices& devices)
    : mute_(mute),
      clock_(devices.clock ? devices.clock : hostWallTime()),
      sound_(devices.sound ? std::move(devices.sound) : std::make_unique<AudioOutput>()) {}

bool Watching::arrive(const Console& console, std::span<const int16_t> sound) {
    play(sound);
    const pc::Time now = console.now();
    const WallClock::time_point wall = clock_->now();
    if (!anchored_) {
        pacer_.anchor(now, wall);
        anchored_ = true;
    }
    return pacer_.judge(now, wall, framePeriod(console.refreshHz())) == Pacer::Verdict::Show;
}

}  // namespace host
