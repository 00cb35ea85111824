/*
 * Adds two windows pixel by pixel and packs each pair of sums into one attribute byte of the frame
 * buffer. Each screen row moves both windows on by one table row, and a dissolve blanks pixels
 * through a 4 x 4 threshold pattern.
 */
#include "src/plasmaa.h"

#include "src/demo.h"
#include "src/video.h"

namespace meridovante {

void plasma_drawRows(pc::FarPtr screen, uint16_t firstRow, pc::FarPtr window0, pc::FarPtr window1, bool dissolving,
                     uint8_t level) {
    if (firstRow >= 100) return;
    // The last row needs only its 160 visible bytes, not a full 320: from row 24 that is 75 * 320
    // + 160 = 24160.
    const uint32_t windowBytes = uint32_t(99 - firstRow) * kPlasmaTableRowBytes + 160;
    const std::span<uint8_t> frame = pc::bytes(screen, kFrameBufferBytes);
    const std::span<const uint8_t> table0 = pc::bytes(window0, windowBytes);
    const std::span<const uint8_t> table1 = pc::bytes(window1, windowBytes);
    // Attributes sit at odd offsets, hence the + 1.
    uint32_t d = uint32_t(firstRow) * kRowBytes + 1;
    uint32_t s = 0;
    for (uint16_t y = firstRow; y < 100; ++y) {
        const uint8_t* thresholds = &dither_mask[(y % 4) * 4];
        const uint8_t* row0 = &table0[s];
        const uint8_t* row1 = &table1[s];
        uint8_t* row = &frame[d];
        if (!dissolving) {
            for (uint16_t x = 0; x < 160; x = uint16_t(x + 2)) {
                // Two bytes sum to at most 510, so a reaches 31 and the cast below drops its bit
                // 4.
                const uint16_t a = uint16_t(row0[x] + row1[x]) >> 4;
                const uint16_t b = uint16_t(row0[x + 1] + row1[x + 1]) >> 4;
                // b is not masked: a sum of 256 or more also sets bit 4 of the byte.
                row[x] = uint8_t((a << 4) | b);
            }
        } else {
            // Pixels whose threshold is at or below the level are blanked.
            for (uint16_t x = 0; x < 160; x = uint16_t(x + 2)) {
                uint16_t a = uint16_t(row0[x] + row1[x]) >> 4;
                uint16_t b = uint16_t(row0[x + 1] + row1[x + 1]) >> 4;
                if (thresholds[x % 4] <= level) a = 0;
                if (thresholds[(x + 1) % 4] <= level) b = 0;
                row[x] = uint8_t((a << 4) | b);
            }
        }
        d += kRowBytes;
        s += kPlasmaTableRowBytes;
    }
}

}  // namespace meridovante
