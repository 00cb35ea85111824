#include "src/imagea.h"

#include "src/video.h"

namespace meridovante {

void image_drawPairRows(pc::FarPtr destination, pc::FarPtr pixels, uint16_t width, uint16_t height, uint8_t colour) {
    if (width == 0 || height == 0) return;
    const std::span<const uint8_t> s = pc::bytes(pixels, uint32_t(width) * height);
    const std::span<uint8_t> screen = pc::bytes(destination, uint32_t(height - 1) * kRowBytes + width);
    uint32_t d = 0, si = 0;
    for (uint16_t row = 0; row < height; ++row) {
        for (uint16_t pair = 0; pair < width / 2; ++pair) {
            screen[d + 1] = uint8_t((uint8_t(s[si] & colour) << 4) | uint8_t(s[si + 1] & colour));
            d += 2;
            si += 2;
        }
        d += kRowBytes - width;
    }
}

}  // namespace meridovante
