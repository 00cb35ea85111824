// What the window and the terminal share: the PC's time held to the wall
// clock, and its sound on the audio device.
#pragma once

#include <span>
#include <string>

#include "host/audio_output.h"
#include "host/frontend.h"
#include "host/pacer.h"

namespace host {

class Watching {
public:
    explicit Watching(bool mute) : mute_(mute) {}

    // Opens the audio device unless muted. False, with the reason, when there is none.
    bool openAudio(std::string& why) { return mute_ || audio_.open(why); }
    void closeAudio() { audio_.close(); }
    // The clock starts at the next retrace: the loading before it takes no
    // virtual time, however long it takes the host.
    void begin() { anchored_ = false; }
    // A retrace at the machine's now, with the sound made since the last one:
    // plays the sound; true when its picture is to be shown (then call waitUntilDue).
    bool arrive(pc::Machine& machine, std::span<const int16_t> sound);
    // Plays sound that came with no retrace of its own.
    void play(std::span<const int16_t> sound) { audio_.push(sound); }
    // Sleeps until the retrace's time on the wall clock.
    void waitUntilDue(pc::Time t) const;
    // --stats, given the pictures shown and those dropped besides the pacer's.
    FrontEndStats stats(uint64_t presented, uint64_t alsoDropped) const {
        return {presented, pacer_.dropped() + alsoDropped, audio_.underruns(), mute_ ? "muted" : audio_.description()};
    }

private:
    bool mute_;
    Pacer pacer_;
    bool anchored_ = false;
    AudioOutput audio_;
};

}  // namespace host
