#include "src/chkbrda.h"

#include "src/demo.h"
#include "src/video.h"

namespace meridovante {

void checkerboard_dissolveRows(pc::FarPtr screen, pc::FarPtr pixels, uint16_t width, uint16_t height,
                               int16_t threshold) {
    const std::span<const uint8_t> data = pc::bytes(pixels, uint32_t(width) * height);
    const std::span<uint8_t> frame = pc::bytes(screen, kFrameBufferBytes);
    for (uint16_t y = 0; y < height; ++y) {
        for (uint16_t x = 0; x + 1 < width; x = uint16_t(x + 2)) {
            const uint32_t at = uint32_t(y) * width + x;
            const uint8_t left = dither_mask[(y & 3) * 4 + (x & 3)] >= threshold ? data[at] : 0;
            const uint8_t right = dither_mask[(y & 3) * 4 + ((x + 1) & 3)] >= threshold ? data[at + 1] : 0;
            // The right value is not masked to four bits.
            frame[uint32_t(y) * kRowBytes + x + 1] = uint8_t((left << 4) | right);
        }
    }
}

}  // namespace meridovante
