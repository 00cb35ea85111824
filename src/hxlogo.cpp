#include "src/hxlogo.h"

#include "src/demo.h"
#include "src/image.h"
#include "src/video.h"

namespace meridovante {

namespace {

pc::FarPtr hxlogo{};
// Darkest first: black, blue, dark grey, light blue, cyan, light grey, light cyan, white.
const uint8_t palette_fade[8] = {0, 1, 8, 9, 3, 7, 11, 15};
int16_t fade = 0;  // 8.8: the high byte picks the ramp entry
bool fade_in = true;
uint16_t logo_timer = 0;

constexpr double kFadeInStep = 38.4;
constexpr double kFadeOutStep = -64.0;

// Drawn centred on row 50 from the left edge; a picture that would reach
// past the frame buffer, or past its own data, is left out.
bool hxlogo_drawable() {
    if (hxlogo.isNull()) return false;
    const Image& image = pc::record<Image>(hxlogo);
    const uint16_t width = image.width, height = image.height;
    return width % 2 == 0 && width <= 160 && height <= 100 && uint32_t(width) * height <= image_dataSize(hxlogo);
}

}  // namespace

void hxlogo_init() { hxlogo = image_load("hx_logo.cga"); }

void hxlogo_update(uint16_t) {
    const uint8_t colour = palette_fade[uint8_t(fade >> 8)];
    if (hxlogo_drawable()) {
        const uint16_t height = pc::record<Image>(hxlogo).height;
        image_drawRawCol(hxlogo, video_getVideoMemoryAddress(), 0, int16_t(50 - height / 2), colour);
    }

    if (fade_in) {
        fade = int16_t(double(fade) + kFadeInStep);  // truncated toward zero
        // Back to the start of the top step, not to 2047, so the colour stays white.
        if (fade >= 0x800) fade = 0x700;
    } else {
        fade = int16_t(double(fade) + kFadeOutStep);
        if (fade <= 0) {
            fade = 0;
            if (logo_timer > 460) demo_startDrawLogo();
            if (logo_timer > 716) demo_setEffect(0);
        }
    }

    logo_timer = uint16_t(logo_timer + 1);
    if (logo_timer > 384) fade_in = false;
}

void hxlogo_deinit() { image_destroy(hxlogo); }

}  // namespace meridovante
