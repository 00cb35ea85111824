#include "src/rotozoom.h"

#include <algorithm>

#include "pc/api.h"
#include "src/demo.h"
#include "src/image.h"
#include "src/math.h"
#include "src/rotzooma.h"
#include "src/util.h"

namespace meridovante {

namespace {

pc::FarPtr gfx{};
pc::FarPtr pixels{};
int16_t zoom = 0;
uint8_t cosangle = 0;
uint8_t sinangle = 0;
uint8_t timer = 0;
uint16_t roto_timer = 0;

}  // namespace

void rotozoom_init() {
    gfx = image_load("ibmlogoh.cga");
    zoom = 256;
    sinangle = 0;
    cosangle = 64;
    // The texture is the first 128 x 128 bytes of the picture's data; what a
    // missing picture, or one smaller than the texture, lacks stays 0, black.
    const uint32_t available = std::min<uint32_t>(image_dataSize(gfx), kScratchBufferBytes);
    std::fill(scratch_buffer, scratch_buffer + kScratchBufferBytes, uint8_t(0));
    if (available > 0) {
        pixels = pc::record<Image>(gfx).data;
        const std::span<const uint8_t> from = pc::bytes(pixels, available);
        std::copy(from.begin(), from.end(), scratch_buffer);
    }
    rotozoom_loadTexture();
}

void rotozoom_update(uint16_t) {
    du = int16_t((int32_t(sintab[cosangle]) * zoom) >> 8);
    dv = int16_t((int32_t(sintab[sinangle]) * zoom) >> 8);
    // Texture corner (0, 0) at pixel (80, 50); 16-bit wrap-around.
    u = int16_t(50 * dv - 80 * du);
    v = int16_t(-80 * dv - 50 * du);

    rotozoom_draw();

    timer = uint8_t(timer + 12);
    sinangle = uint8_t(sinangle + 1);
    cosangle = uint8_t(cosangle + 1);
    zoom = int16_t(sintab[timer] + 384);
    roto_timer = uint16_t(roto_timer + 1);

    if (roto_timer > 164) demo_setEffect(4);
}

void rotozoom_deinit() {
    image_destroy(gfx);
    rotozoom_freeTexture();
}

}  // namespace meridovante
