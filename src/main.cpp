#include "src/main.h"

#include "pc/api.h"
#include "src/demo.h"
#include "src/file.h"
#include "src/font.h"
#include "src/kb.h"
#include "src/log.h"
#include "src/mem.h"
#include "src/music.h"
#include "src/random.h"
#include "src/timer.h"
#include "src/video.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

namespace {
bool done_demo = false;
}

int16_t init() {
    log_debug("main: initialising\n");
    log_init(0, "log.txt");
    mem_init();
    log_debug("main: reading from loose files..\n");
    file_init();
    file_mountDataPath("data");
    if (video_init(VIDEO_MODE_160X100) == 0) {
        log_print("video: failed to init!\n");
        return 0;
    }
    font_init();
    music_init("morvenda.rad");
    timer_init();
    kb_init();
    demo_init();

    pc::Regs r;
    r.setAh(0x2C);
    pc::int86(0x21, r);
    random_setSeed(uint16_t((r.dh() << 8) | r.dl()));
    return 1;
}

void deinit() {
    demo_deinit();
    kb_deinit();
    timer_deinit();
    music_deinit();
    video_deinit();
    mem_deinit();
    log_deinit();
}

void exit_demo() { done_demo = true; }

int16_t main() {
    if (init() == 0) return 0;
    timer_start();
    while (!done_demo) {
        const uint32_t ticks = timer_update();
        kb_update();
        demo_update(uint16_t(ticks));
        video_present();
        if (kb_keyDown(27)) {
            log_debug("main: esc pressed\n");
            break;
        }
    }
    deinit();
    pc::printf("A COVID-inspired demo by:\n");
    pc::printf("pelliwick trumb mossfen\n");
    pc::printf("guest starring kelm / fornaxe\n");
    pc::printf("greetings to all - stay safe\n");
    return 0;
}

}  // namespace meridovante
