#include "host/watching.h"

#include <cmath>
#include <thread>
#include <utility>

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

bool Watching::openAudio(std::string& why) {
    if (mute_) return true;
    if (!sound_->open(why)) return false;
    sound_->setGain(gain_);
    return true;
}

void Watching::play(std::span<const int16_t> sound) {
    if (held_) {
        stepped_ = stepped_ || !sound.empty();
        return;
    }
    if (!mute_) sound_->push(sound);
}

void Watching::hold() {
    if (held_) return;
    held_ = true;
    sound_->pause();
}

void Watching::release() {
    if (!held_) return;
    held_ = false;
    if (std::exchange(stepped_, false)) sound_->cut();
    sound_->resume();
    anchored_ = false;
}

void Watching::setVolume(int stepsDown, bool silent) {
    gain_ = silent ? 0.0 : std::pow(10.0, -kVolumeStepDb * stepsDown / 20.0);
    sound_->setGain(gain_);
}

bool Watching::arrive(const Console& console, std::span<const int16_t> sound) {
    play(sound);
    if (held_) return true;
    const pc::Time now = console.now();
    const WallClock::time_point wall = clock_->now();
    if (!anchored_) {
        pacer_.anchor(now, wall);
        anchored_ = true;
    }
    return pacer_.judge(now, wall, framePeriod(console.refreshHz())) == Pacer::Verdict::Show;
}

}  // namespace host
