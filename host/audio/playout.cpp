#include "host/audio/playout.h"

#include <algorithm>
#include <cmath>

namespace host {

PlayoutBuffer::PlayoutBuffer(size_t target, size_t limit)
    : target_(target), limit_(std::max(limit, target + 1)), ring_(limit_) {}

void PlayoutBuffer::push(std::span<const int16_t> samples) {
    std::lock_guard lock(mutex_);
    for (int16_t s : samples) {
        if (size_ == limit_) {  // over the limit: the oldest sample goes
            head_ = (head_ + 1) % limit_;
            --size_;
            ++dropped_;
        }
        ring_[(head_ + size_) % limit_] = s;
        ++size_;
    }
}

size_t PlayoutBuffer::level() const {
    std::lock_guard lock(mutex_);
    return size_;
}

uint64_t PlayoutBuffer::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

uint64_t PlayoutBuffer::underruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

void PlayoutBuffer::setGain(double gain) {
    std::lock_guard lock(mutex_);
    gainTarget_ = std::llround(std::clamp(gain, 0.0, 1.0) * double(kUnit));
}

void PlayoutBuffer::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PlayoutBuffer::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
}

void PlayoutBuffer::cut() {
    std::lock_guard lock(mutex_);
    cutting_ = size_;
}

int16_t PlayoutBuffer::take() {
    const int16_t s = ring_[head_];
    head_ = (head_ + 1) % limit_;
    --size_;
    if (cutting_) --cutting_;
    const auto glide = [](int64_t& level, int64_t target) {
        constexpr int64_t kStep = (kUnit + kGlide - 1) / kGlide;
        level = level < target ? std::min(target, level + kStep) : std::max(target, level - kStep);
    };
    glide(gain_, gainTarget_);
    glide(fade_, paused_ || cutting_ ? 0 : kUnit);
    const int64_t level = gain_ * fade_ / kUnit;
    if (level == kUnit) return s;
    // Rounded to the nearest, halves away from zero; a level of at most 1 cannot clip.
    const int64_t scaled = int64_t(s) * level, half = kUnit / 2;
    return int16_t(scaled >= 0 ? (scaled + half) / kUnit : -((-scaled + half) / kUnit));
}

void PlayoutBuffer::pull(std::span<int16_t> out) {
    std::lock_guard lock(mutex_);
    // What a cut leaves once it has faded out goes at once, and playing
    // waits for the target level again, as at the start.
    const auto dropCut = [&] {
        if (!cutting_ || fade_ != 0) return;
        head_ = (head_ + cutting_) % limit_;
        size_ -= cutting_;
        cutting_ = 0;
        playing_ = false;
    };
    const auto held = [&] { return paused_ && fade_ == 0; };
    dropCut();
    if (!playing_ && !paused_ && size_ >= target_) playing_ = true;
    size_t n = 0;
    // A pause or a cut fades out what is there, whatever the level.
    for (; n < out.size() && size_ > 0 && (playing_ || paused_ || cutting_) && !held(); ++n) {
        out[n] = take();
        dropCut();
    }
    if (n) last_ = out[n - 1];
    if (held()) {
        // Nothing plays and nothing is missing.
        std::fill(out.begin() + std::ptrdiff_t(n), out.end(), int16_t(0));
        last_ = 0;
        return;
    }
    if (n < out.size() && playing_) {
        ++underruns_;
        playing_ = false;
    }
    // Silence after a gap starts from the last sample and fades, so it does not click.
    for (size_t i = n; i < out.size(); ++i) {
        last_ = int16_t(last_ * 15 / 16);
        out[i] = last_;
    }
}

}  // namespace host
