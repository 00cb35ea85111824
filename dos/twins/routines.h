// The hand-tuned routines in 16-bit assembly that the DOS build links in
// place of their C++ twins (src/rotzooma, plasmaa, keftalea, chkbrda,
// imagea, playera, scrollh, scrollv). Far addresses come as segment and
// offset; where a routine walks a block with 16-bit offsets the offset is
// made small first (normalised), so that it cannot wrap. Each is called with
// the arguments its C++ twin's interface gives (routines.cpp) and is proved
// equal to the twin by tests/dos/routines_test.cpp.
#pragma once

#include <cstdint>

#include "pc/api.h"
#include "src/demo.h"

extern "C" {
void rotozoom_tile(uint16_t texture, const uint8_t* source);
void rotozoom_rows(uint16_t texture, uint16_t screen, uint16_t u, uint16_t v, uint16_t du, uint16_t dv);
void plasma_rows(uint16_t screen, uint16_t attribute, uint16_t rows, uint16_t window0, uint16_t offset0,
                 uint16_t window1, uint16_t offset1, const uint8_t* masks);
void keftales_rows(uint16_t screen, uint16_t attribute, uint16_t picture, uint16_t base, const uint16_t* rowStarts,
                   uint16_t secondWindow);
void checkerboard_rows(uint16_t screen, uint16_t attribute, uint16_t pixels, uint16_t offset, uint16_t width,
                       uint16_t height, const uint8_t* keep);
void image_pair_rows(uint16_t screen, uint16_t attribute, uint16_t pixels, uint16_t offset, uint16_t width,
                     uint16_t height, uint8_t colour);
void opl_write(uint16_t port, uint8_t reg, uint8_t value);
void scroll_rows_left(uint16_t y);
void scroll_rows_copy(uint16_t source, uint16_t offset, uint16_t y);
}

namespace dos {

// A far address with its offset below 16, the same byte.
struct Normalised {
    uint16_t segment, offset;
};
inline Normalised normalised(pc::FarPtr p) {
    const uint32_t linear = p.linear();
    return {uint16_t(linear >> 4), uint16_t(linear & 15)};
}

// The masks plasma_rows takes for rows firstRow to firstRow + 3: per row the
// left (F0h or 00h) and right (FFh or 00h) mask of the pixel pairs at x mod
// 4 = 0 and 2. While dissolving, a pixel whose dither threshold is at or
// below the level is black.
inline void plasmaMasks(uint8_t (&masks)[16], uint16_t firstRow, bool dissolving, uint8_t level) {
    for (uint16_t k = 0; k < 4; ++k) {
        const uint8_t* thresholds = &meridovante::dither_mask[((firstRow + k) % 4) * 4];
        for (uint16_t x = 0; x < 4; ++x) {
            const bool shown = !dissolving || thresholds[x] > level;
            masks[k * 4 + x] = shown ? (x % 2 ? 0xFF : 0xF0) : 0x00;
        }
    }
}

// checkerboard_rows's: FFh where the dither threshold reaches `threshold`.
inline void checkerboardMasks(uint8_t (&keep)[16], int16_t threshold) {
    for (int i = 0; i < 16; ++i) keep[i] = meridovante::dither_mask[i] >= threshold ? 0xFF : 0x00;
}

}  // namespace dos
