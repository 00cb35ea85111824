#include "src/scrollh.h"

#include "pc/api.h"
#include "src/video.h"

namespace meridovante {

// Cell c of each row takes cell c + 1, lowest address first: the forward copy
// reads every cell before it is overwritten. Cell 79 keeps its value.
void scroll_horizontal(uint16_t y) {
    if (y >= 100) return;
    const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes);
    for (uint32_t row = y; row < 100; ++row) {
        const uint32_t start = row * kRowBytes;
        for (uint32_t i = start; i < start + kRowBytes - 2; ++i) screen[i] = screen[i + 2];
    }
}

}  // namespace meridovante
