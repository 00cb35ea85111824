#include "host/playout.h"

#include <algorithm>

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

void PlayoutBuffer::pull(std::span<int16_t> out) {
    std::lock_guard lock(mutex_);
    if (!playing_ && size_ >= target_) playing_ = true;
    size_t n = 0;
    if (playing_) {
        n = std::min(out.size(), size_);
        for (size_t i = 0; i < n; ++i) out[i] = ring_[(head_ + i) % limit_];
        head_ = (head_ + n) % limit_;
        size_ -= n;
        if (n) last_ = out[n - 1];
        if (n < out.size()) {
            ++underruns_;
            playing_ = false;
        }
    }
    // Silence after a gap starts from the last sample and fades, so it does not click.
    for (size_t i = n; i < out.size(); ++i) {
        last_ = int16_t(last_ * 15 / 16);
        out[i] = last_;
    }
}

}  // namespace host
