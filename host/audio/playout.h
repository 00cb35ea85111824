// The samples between the program's thread and the audio device's callback.
//
// The producer adds what the machine made at each retrace; the device's
// thread takes fixed blocks. Playing starts once `target` samples are
// waiting (the latency), and a block the buffer cannot fill is an underrun:
// what is there plays, silence fills the rest, and playing waits for the
// target level again rather than stuttering on every block. A burst (the
// machine catching up after the host was slow) never builds up more than
// `limit` samples: the oldest go, so the latency stays bounded.
//
// The device side also sets the level: a gain (the viewer's volume), and a
// fade that pauses the sound where it is and resumes it from there, or cuts
// away what was buffered (after a jump). Both glide over a few milliseconds
// of samples, so neither clicks, and a gain is at most 1: nothing clips.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace host {

class PlayoutBuffer {
public:
    PlayoutBuffer(size_t target, size_t limit);

    // Producer side.
    void push(std::span<const int16_t> samples);
    size_t level() const;
    // Samples dropped because a burst went over the limit.
    uint64_t dropped() const;

    // Device side: fills `out` completely.
    void pull(std::span<int16_t> out);
    uint64_t underruns() const;

    size_t target() const { return target_; }

    // The level what plays next is played at, from 0 to 1.
    void setGain(double gain);
    // Fades out and holds the rest; resume() fades it in again.
    void pause();
    void resume();
    // Fades out what has been pushed so far and drops what is left of it;
    // what is pushed next fades in (unless paused).
    void cut();

    // Samples a gain or fade glides over (5 ms at 48 kHz).
    static constexpr int kGlide = 240;

private:
    // One sample of the ring at the current level, consumed.
    int16_t take();

    const size_t target_, limit_;
    mutable std::mutex mutex_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;  // next sample to play
    size_t size_ = 0;
    bool playing_ = false;
    int16_t last_ = 0;
    uint64_t underruns_ = 0;
    uint64_t dropped_ = 0;
    // Levels in units of 1/2^24, moving one kGlide-th of the way a sample.
    static constexpr int64_t kUnit = int64_t(1) << 24;
    int64_t gain_ = kUnit, gainTarget_ = kUnit;
    int64_t fade_ = kUnit;
    bool paused_ = false;
    size_t cutting_ = 0;  // samples pushed before a cut that have not gone yet
};

}  // namespace host
