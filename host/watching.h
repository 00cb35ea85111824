// What the window and the terminal share: the PC's time held to the wall
// clock, and its sound on the audio device.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/console.h"
#include "host/devices.h"
#include "host/frontend.h"
#include "host/pacer.h"

namespace host {

class Watching {
public:
    // Takes the clock and the sound device of `devices` (the host's where empty).
    Watching(bool mute, HostDevices& devices);

    // Opens the audio device unless muted. False, with the reason, when there is none.
    bool openAudio(std::string& why) { return mute_ || sound_->open(why); }
    void closeAudio() { sound_->close(); }
    // The clock starts at the next retrace: the loading before it takes no
    // virtual time, however long it takes the host.
    void begin() { anchored_ = false; }
    // A retrace at the console's now, with the sound made since the last one:
    // plays the sound; true when its picture is to be shown (then call waitUntilDue).
    bool arrive(const Console& console, std::span<const int16_t> sound);
    // Plays sound that came with no retrace of its own.
    void play(std::span<const int16_t> sound) {
        if (!mute_) sound_->push(sound);
    }
    // Sleeps until the retrace's time on the wall clock.
    void waitUntilDue(pc::Time t) const { clock_->sleepUntil(pacer_.due(t)); }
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
};

}  // namespace host
