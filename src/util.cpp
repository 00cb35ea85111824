#include "src/util.h"

#include "pc/api.h"
#include "src/kb.h"
#include "src/log.h"
#include "src/timer.h"
#include "src/video.h"

namespace meridovante {

uint8_t scratch_buffer[kScratchBufferBytes] = {};

void util_shutdown() {
    if (video_isGraphics()) video_deinit();
    timer_deinit();
    kb_deinit();
    log_enableStdio(1);
}

int16_t util_isDosbox() {
    pc::Regs r;
    r.ax = 0x3000;
    pc::int86(0x21, r);
    return r.bh() == 0xFF ? 1 : 0;
}

}  // namespace meridovante
