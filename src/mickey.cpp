#include "src/mickey.h"

#include "src/demo.h"
#include "src/image.h"
#include "src/math.h"
#include "src/scrollv.h"
#include "src/video.h"

namespace meridovante {

namespace {

pc::FarPtr mickey{};
int16_t timer = 0;  // 8.8: the high byte is a sintab index, 0 to 64
int16_t full_timer = 0;
bool do_hide = false;

// Whole cells, 160 bytes a row and all 100 rows: the scroll may copy any of them.
bool mickey_drawable() {
    if (mickey.isNull()) return false;
    return pc::record<Image>(mickey).width == 160 && image_dataSize(mickey) >= kFrameBufferBytes;
}

}  // namespace

void mickey_init() { mickey = image_load("mickey.cga"); }

void mickey_update(uint16_t) {
    // A quarter sine: fast from the bottom edge, slowing toward the top.
    const int16_t y = int16_t(int16_t(100 * (256 - sintab[timer >> 8])) >> 8);
    if (mickey_drawable()) {
        scroll_vertical_setSource(pc::record<Image>(mickey).data);
        scroll_vertical(uint16_t(y));
    }

    if (!do_hide) {
        timer = int16_t(timer + 128);
        if (timer >= 0x4000) {
            timer = 0x4000;
            full_timer = int16_t(full_timer + 1);
            if (full_timer >= 96) do_hide = true;
        }
    } else {
        timer = int16_t(timer - 128);
        if (timer < 0) {
            timer = 0;
            demo_setEffect(6);
        }
    }
}

void mickey_deinit() { image_destroy(mickey); }

}  // namespace meridovante
