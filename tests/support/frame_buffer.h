// The 160x100 frame buffer as tests see it: a recognisable fill and a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/api.h"

namespace testing_support {

inline constexpr pc::FarPtr kFrameBuffer{pc::kVideoSegment, 0};
inline constexpr uint32_t kFrameBufferBytes = 16000;

// Character bytes C5h, attribute bytes 3Ah: a drawing shows against it, and
// so does a write to a character byte.
inline void markFrameBuffer() {
    auto s = pc::bytes(kFrameBuffer, kFrameBufferBytes);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i & 1) ? 0x3A : 0xC5;
}

inline std::vector<uint8_t> frameBufferBytes() {
    auto s = pc::bytes(kFrameBuffer, kFrameBufferBytes);
    return {s.begin(), s.end()};
}

inline void loadFrameBuffer(const std::vector<uint8_t>& bytes) {
    auto s = pc::bytes(kFrameBuffer, uint32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), s.begin());
}

}  // namespace testing_support
