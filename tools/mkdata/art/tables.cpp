// The plasma's two fields and the wobble's picture.
#include <algorithm>
#include <cmath>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

// Each field is a sum of slow waves scaled to 0..119; the first also carries
// the 4x4 ordered dither (0..15), so that the colour (a + b) >> 4 steps from
// one band to the next through a dither instead of a hard edge. Sums stay
// at or below 119 + 15 + 119 = 253.
std::vector<uint8_t> makePlasmaField(int which) {
    std::vector<uint8_t> field(size_t(kPlasmaWidth * kPlasmaHeight));
    for (int y = 0; y < kPlasmaHeight; ++y)
        for (int x = 0; x < kPlasmaWidth; ++x) {
            double v = 0;
            if (which == 0) {
                v = std::sin(x / 23.0) + std::sin(y / 17.0 + 1.0) + std::sin((x + 1.6 * y) / 31.0) +
                    std::sin(std::hypot(x - 170.0, y - 80.0) / 13.0);
            } else {
                v = std::sin(x / 29.0 + 2.0) + std::sin(y / 13.0) + std::sin((1.3 * x - y) / 27.0) +
                    std::sin(std::hypot(x - 120.0, y - 110.0) / 17.0 + 0.5);
            }
            // Four waves rarely all peak together: a gain of 4/3, clipped, spreads
            // the sum over the whole palette instead of crowding the middle greys.
            int value = int(std::lround(std::clamp((v / 3.0 + 1.0) / 2.0, 0.0, 1.0) * 119.0));
            if (which == 0) value += ditherThreshold(x, y);
            field[size_t(y * kPlasmaWidth + x)] = uint8_t(value);
        }
    return field;
}

// Concentric rings, 32 pixels from one to the next (round on screen: rows
// count 1.2 times a column): 8 pixels each of black, red (4), light grey (7)
// and black. Two windows of it added make two ring systems whose crossings
// show 4 + 4 dark grey, 4 + 7 light cyan and 7 + 7 yellow.
std::vector<uint8_t> makeWobblePicture() {
    constexpr uint8_t kProfile[4] = {0, 4, 7, 0};
    std::vector<uint8_t> picture(size_t(kWobbleWidth * kWobbleHeight));
    for (int y = 0; y < kWobbleHeight; ++y)
        for (int x = 0; x < kWobbleWidth; ++x) {
            const double r = std::hypot(x - 160.0, (y - 100.0) * 1.2);
            picture[size_t(y * kWobbleWidth + x)] = kProfile[int(r / 8.0) % 4];
        }
    return picture;
}

}  // namespace mkdata::art
