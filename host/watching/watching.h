// What the window and the terminal share: the PC's time held to the wall
// clock, and its sound on the audio device, at the viewer's volume, paused
// and going on.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/contract/console.h"
#include "host/contract/devices.h"
#include "host/contract/frontend.h"
#include "host/watching/pacer.h"

namespace host {

class Watching {
public:
    // Takes the clock (the host's where empty) and the sound device (none
    // where empty) of `devices`.
    Watching(bool mute, HostDevices& devices);

    // Opens the audio device unless muted. False, with the reason, when there is none.
    bool openAudio(std::string& why);
    void closeAudio() { sound_->close(); }
    // The clock starts at the next retrace: the loading before it takes no
    // virtual time, however long it takes the host.
    void begin() { anchored_ = false; }
    // A retrace at the console's now, with the sound made since the last one:
    // plays the sound; true when its picture is to be shown (then call waitUntilDue).
    bool arrive(const Console& console, std::span<const int16_t> sound);
    // Plays sound that came with no retrace of its own.
    void play(std::span<const int16_t> sound);
    // Sleeps until the retrace's time on the wall clock.
    void waitUntilDue(VirtualTime t) const {
        if (!held_) clock_->sleepUntil(pacer_.due(t));
    }

    // Paused: the sound fades out where it is, and each retrace that comes
    // (a frame step) is shown at once and not heard.
    void hold();
    // Going on: the sound fades in where it stopped (after frame steps, with
    // the next retrace's), and the pacing starts again from the next retrace.
    void release();
    bool held() const { return held_; }
    // The show jumped: what is buffered of the old place fades out and goes.
    void cut() { sound_->cut(); }
    // The level the sound plays at: `stepsDown` steps of 3 dB below the
    // samples' own, or nothing.
    void setVolume(int stepsDown, bool silent);
    static constexpr double kVolumeStepDb = 3.0;

    const std::shared_ptr<const WallTime>& clock() const { return clock_; }
    // --stats, given the pictures shown and those dropped besides the pacer's.
    FrontEndStats stats(uint64_t presented, uint64_t alsoDropped) const {
        return {presented, pacer_.dropped() + alsoDropped, sound_->underruns(),
                mute_ ? "muted" : sound_->description()};
    }

private:
    bool mute_;
    std::shared_ptr<const WallTime> clock_;
    std::unique_ptr<SoundDevice> sound_;
    Pacer pacer_;
    bool anchored_ = false;
    bool held_ = false, stepped_ = false;
    double gain_ = 1.0;
};

}  // namespace host
