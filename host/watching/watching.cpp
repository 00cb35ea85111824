/*
 * Joins the pacer, the clock and the sound device under one held state. Each retrace goes through
 * arrive, which plays its sound and then asks the pacer for a verdict; begin and release clear the
 * anchor, so the next arrive sets a new one.
 */
#include "host/watching/watching.h"

#include <cmath>
#include <utility>

namespace host {

namespace {

// Where the sound goes when a front-end is given no device.
class NoSoundDevice final : public SoundDevice {
public:
    bool open(std::string& error) override {
        error = "no sound device";
        return false;
    }
    void close() override {}
    void push(std::span<const int16_t>) override {}
    uint64_t underruns() const override { return 0; }
    std::string description() const override { return "no audio device"; }
};

}  // namespace

Watching::Watching(bool mute, HostDevices& devices)
    : mute_(mute),
      clock_(devices.clock ? devices.clock : hostWallTime()),
      sound_(devices.sound ? std::move(devices.sound) : std::make_unique<NoSoundDevice>()) {}

bool Watching::openAudio(std::string& why) {
    if (mute_) return true;
    if (!sound_->open(why)) return false;
    sound_->setGain(gain_);
    return true;
}

void Watching::play(std::span<const int16_t> sound) {
    if (held_) {
        // Sound arriving while held is discarded, but remembered, so that release cuts what was
        // buffered before the gap.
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
    // Otherwise the time spent paused would count as lag.
    anchored_ = false;
}

void Watching::setVolume(int stepsDown, bool silent) {
    // Decibels to an amplitude factor: two steps are -6 dB, about 0.5.
    gain_ = silent ? 0.0 : std::pow(10.0, -kVolumeStepDb * stepsDown / 20.0);
    sound_->setGain(gain_);
}

bool Watching::arrive(const Console& console, std::span<const int16_t> sound) {
    play(sound);
    if (held_) return true;
    const VirtualTime now = console.now();
    const WallClock::time_point wall = clock_->now();
    if (!anchored_) {
        pacer_.anchor(now, wall);
        anchored_ = true;
    }
    return pacer_.judge(now, wall, framePeriod(console.refreshHz())) == Pacer::Verdict::Show;
}

}  // namespace host
