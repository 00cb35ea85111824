#include "src/rotzooma.h"

#include "pc/api.h"
#include "src/util.h"
#include "src/video.h"

namespace meridovante {

int16_t du = 0, dv = 0, u = 0, v = 0;

// The loop reads scratch_buffer as it is.
void rotozoom_loadTexture() {}
void rotozoom_freeTexture() {}

// The texel index is the coordinates' high bytes without their top bits:
// column (u >> 8) & 127, row (v >> 8) & 127 times 128, which is (v >> 1) & 3F80h.
// Coordinates wrap at 16 bits; only their value modulo 128 texels counts.
// Each row walks its 160 coordinates first (two additions per pixel, which
// the compiler can do many lanes at a time), then fetches the texels and
// writes one attribute byte per pixel pair.
void rotozoom_draw() {
    const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes);
    const uint16_t stepU = uint16_t(du), stepV = uint16_t(dv);
    uint16_t texel[160];
    uint16_t d = 1;
    for (int y = 0; y < 100; ++y) {
        uint16_t ru = uint16_t(u), rv = uint16_t(v);
        for (uint16_t& index : texel) {
            index = uint16_t(((rv >> 1) & 0x3F80) | ((ru >> 8) & 0x7F));
            ru = uint16_t(ru + stepU);
            rv = uint16_t(rv + stepV);
        }
        for (int c = 0; c < 80; ++c) {
            screen[d] = uint8_t((scratch_buffer[texel[2 * c]] << 4) | scratch_buffer[texel[2 * c + 1]]);
            d = uint16_t(d + 2);
        }
        // Next row: the pixel step turned by a quarter turn, (-dv, du).
        u = int16_t(u - dv);
        v = int16_t(v + du);
    }
}

}  // namespace meridovante
