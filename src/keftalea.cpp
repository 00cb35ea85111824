#include "src/keftalea.h"

#include "src/video.h"

namespace meridovante {

void keftales_drawRows(pc::FarPtr screen, pc::FarPtr picture, uint16_t pictureBytes, const uint16_t* rowStarts,
                       uint16_t secondWindow) {
    const std::span<const uint8_t> bytes = pc::bytes(picture, pictureBytes);
    const std::span<uint8_t> frame = pc::bytes(screen, kFrameBufferBytes);
    uint16_t d = 1;
    for (uint16_t r = 0; r < kKeftalesRows; ++r) {
        const uint8_t* window0 = &bytes[rowStarts[r]];
        const uint8_t* window1 = &bytes[uint16_t(rowStarts[r] + secondWindow)];
        uint8_t* row = &frame[d];
        for (uint16_t c = 0; c < 80; ++c) {
            const uint8_t left = uint8_t(window0[2 * c] + window1[2 * c]);
            const uint8_t right = uint8_t(window0[2 * c + 1] + window1[2 * c + 1]);
            // The right sum is not masked: its high bits fall into the left nibble.
            row[2 * c] = uint8_t((left << 4) | right);
        }
        d = uint16_t(d + kRowBytes);
    }
}

}  // namespace meridovante
