#include "host/audio/audio_output.h"

#include <algorithm>
#include <cstring>

#include "host/types/sound.h"

namespace host {

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio (") + SDL_GetError() + ")";
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 21 ms at 48 kHz: each block wakes the device's thread (several context
    // switches through a sound server), so fewer, larger blocks cost less;
    // the buffer's 40 ms still cover a block and a frame's worth of sound.
    want.samples = 1024;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        error = std::string("no audio device (") + SDL_GetError() + ")";
        close();
        return false;
    }
    resampler_ = std::make_unique<Resampler>(kSoundRateHz, uint32_t(spec_.freq));
    const size_t target = size_t(spec_.freq) * kBufferedMs / 1000;
    // A burst may add up to a quarter of a second before the oldest samples go.
    buffer_ = std::make_unique<PlayoutBuffer>(target, target + size_t(spec_.freq) / 4);
    mono_.resize(spec_.samples);
    description_ = std::to_string(spec_.freq) + " Hz, " + std::to_string(spec_.channels) + " channel(s), " +
                   std::to_string(spec_.samples) + "-sample blocks, " + std::to_string(kBufferedMs) + " ms buffered, " +
                   SDL_GetCurrentAudioDriver();
    return true;
}

void AudioOutput::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioOutput::push(std::span<const int16_t> samples) {
    if (!device_ || samples.empty()) return;
    converted_.clear();
    resampler_->process(samples, converted_);
    buffer_->push(converted_);
    // Hold the level after each push at the target: the host's audio clock
    // and its wall clock drift apart by a few parts in ten thousand, which a
    // nudge of the resampling rate (inaudible, at most 0.1 %) takes up.
    const double level = double(buffer_->level());
    level_ = level_ < 0 ? level : level_ + (level - level_) * 0.02;
    const double error = (level_ - double(buffer_->target())) / double(buffer_->target());
    resampler_->setRateFactor(1.0 + std::clamp(error * 0.005, -0.001, 0.001));
    if (!started_) {
        started_ = true;
        SDL_PauseAudioDevice(device_, 0);
    }
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    const int channels = std::max<int>(1, out->spec_.channels);
    const size_t frames = size_t(bytes) / sizeof(int16_t) / size_t(channels);
    if (out->mono_.size() < frames) {
        // SDL gave a larger block than it said; play silence rather than allocate here.
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    std::span<int16_t> mono(out->mono_.data(), frames);
    out->buffer_->pull(mono);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples[i * size_t(channels) + size_t(c)] = mono[i];
}

}  // namespace host
