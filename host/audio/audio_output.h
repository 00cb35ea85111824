// The AdLib's sound on the host's audio device, through SDL2.
//
// The machine's 49,716 Hz mono samples are resampled to the device's rate
// on the program's thread and played from a small buffer (about 60 ms from
// the retrace that made them to the speaker). SDL's audio works without a
// display, so the window and the terminal share this. No device is not an
// error: the run goes on silent.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/audio/playout.h"
#include "host/audio/resampler.h"
#include "host/contract/devices.h"

namespace host {

class AudioOutput final : public SoundDevice {
public:
    // Latency held in the buffer (the device's own block comes on top).
    static constexpr int kBufferedMs = 40;

    AudioOutput() = default;
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device. False, with the reason, when there is none.
    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const { return device_ != 0; }

    // The samples the machine made since the last call.
    void push(std::span<const int16_t> samples) override;
    void setGain(double gain) override {
        if (buffer_) buffer_->setGain(gain);
    }
    void pause() override {
        if (buffer_) buffer_->pause();
    }
    void resume() override {
        if (buffer_) buffer_->resume();
    }
    void cut() override {
        if (buffer_) buffer_->cut();
    }

    uint64_t underruns() const override { return buffer_ ? buffer_->underruns() : 0; }
    // The device's format and driver ("48000 Hz, 1 channel(s), ..."), also after close.
    std::string description() const override { return description_; }

private:
    static void callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    bool subsystem_ = false;
    std::unique_ptr<Resampler> resampler_;
    std::unique_ptr<PlayoutBuffer> buffer_;
    std::vector<int16_t> converted_;
    std::vector<int16_t> mono_;  // the callback's block before it is spread over the channels
    double level_ = -1;          // smoothed buffer level after a push, in samples
    bool started_ = false;
    std::string description_ = "no audio device";
};

}  // namespace host
