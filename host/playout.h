// The samples between the program's thread and the audio device's callback.
//
// The producer adds what the machine made at each retrace; the device's
// thread takes fixed blocks. Playing starts once `target` samples are
// waiting (the latency), and a block the buffer cannot fill is an underrun:
// what is there plays, silence fills the rest, and playing waits for the
// target level again rather than stuttering on every block. A burst (the
// machine catching up after the host was slow) never builds up more than
// `limit` samples: the oldest go, so the latency stays bounded.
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

private:
    const size_t target_, limit_;
    mutable std::mutex mutex_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;  // next sample to play
    size_t size_ = 0;
    bool playing_ = false;
    int16_t last_ = 0;
    uint64_t underruns_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace host
