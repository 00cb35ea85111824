#include "src/demo.h"

#include "src/checkbrd.h"
#include "src/credits.h"
#include "src/dots.h"
#include "src/hxlogo.h"
#include "src/image.h"
#include "src/keftales.h"
#include "src/log.h"
#include "src/mickey.h"
#include "src/music.h"
#include "src/plasma.h"
#include "src/rotozoom.h"
#include "src/video.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

const EffectUpdate effects[kEffectCount] = {
    dots_update,         plasma_update, rotozoom_update, mickey_update,
    checkerboard_update, hxlogo_update, keftales_update, credits_update,
};

const uint8_t dither_mask[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

namespace {

EffectUpdate current_effect = nullptr;
pc::FarPtr logo{};
bool draw_logo = false;
int16_t mask_ofs = 4096;
int16_t last_logo = 0;

void demo_updateLogo() {
    const pc::FarPtr screen = video_getVideoMemoryAddress();
    const int16_t t = int16_t(mask_ofs >> 8);
    // A missing logo, or one whose cells would run past the frame buffer or
    // whose pixels past its block, is not drawn; the reveal still counts down.
    if (!logo.isNull()) {
        const Image& image = pc::record<Image>(logo);
        const uint16_t width = image.width, height = image.height;
        const uint32_t pixels = uint32_t(width) * height;
        if (width % 2 == 0 && pixels <= kFrameBufferBytes && pixels <= image_dataSize(logo)) {
            const std::span<const uint8_t> data = pc::bytes(image.data, pixels);
            const std::span<uint8_t> frame = pc::bytes(screen, kFrameBufferBytes);
            uint32_t c = 0;
            for (uint16_t y = 0; y < height; ++y) {
                for (uint16_t x = 0; x < width; x = uint16_t(x + 2)) {
                    const uint8_t m0 = dither_mask[(y % 4) * 4 + (x % 4)];
                    const uint8_t m1 = dither_mask[(y % 4) * 4 + ((x + 1) % 4)];
                    const uint8_t left = m0 >= t ? data[uint32_t(y) * width + x] : 0;
                    const uint8_t right = m1 >= t ? data[uint32_t(y) * width + x + 1] : 0;
                    frame[2 * c + 1] = uint8_t((left << 4) | right);
                    ++c;
                }
            }
        }
    }
    mask_ofs = int16_t(mask_ofs - 512);
    if (mask_ofs <= 0) {
        mask_ofs = 0;
        if (last_logo == 0) last_logo = 4;
        log_debug("done\n");
    }
}

}  // namespace

void demo_init() {
    dots_init();
    plasma_init();
    keftales_init();
    rotozoom_init();
    mickey_init();
    checkerboard_init();
    hxlogo_init();
    credits_init();
    music_play();
    logo = image_load("logo2.cga");
    demo_setEffect(5);
}

void demo_setEffect(uint8_t index) {
    current_effect = effects[index];
    if (index == 4) {
        const std::span<uint8_t> frame = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes);
        for (uint16_t i = 0; i < kFrameBufferBytes; i = uint16_t(i + 2)) {
            frame[i] = kHalfBlock;
            frame[i + 1] = 0x00;
        }
    }
}

void demo_startDrawLogo() { draw_logo = true; }

EffectUpdate demo_currentEffect() { return current_effect; }

void demo_update(uint16_t elapsedTicks) {
    if (draw_logo && (mask_ofs != 0 || last_logo > 0)) {
        demo_updateLogo();
        if (mask_ofs == 0) last_logo = int16_t(last_logo - 1);
        log_debug("maskofs=%hu lastlogo=%hu\n", uint16_t(mask_ofs), uint16_t(last_logo));
    }
    current_effect(elapsedTicks);
}

void demo_deinit() {
    dots_deinit();
    plasma_deinit();
    keftales_deinit();
    rotozoom_deinit();
    mickey_deinit();
    checkerboard_deinit();
    hxlogo_deinit();
    credits_deinit();
    image_destroy(logo);
}

}  // namespace meridovante
