#include "src/timera.h"

namespace meridovante {

uint16_t timer_divider = 0;
volatile uint32_t timer_frameCount = 0;
pc::FarPtr timer_callback{};

namespace {
uint16_t timer_chainAccumulator = 0;
// In the code segment beside the handler on the real machine, so that the
// handler can jump through it after restoring the interrupted data segment.
pc::FarPtr timer_prevHandler{};
}  // namespace

void timer_setPrevHandler(pc::FarPtr handler) { timer_prevHandler = handler; }
pc::FarPtr timer_getPrevHandler() { return timer_prevHandler; }

void timer_handler() {
    pc::cli();
    timer_frameCount = timer_frameCount + 1;
    if (!timer_callback.isNull()) pc::callFar(timer_callback);
    const uint32_t sum = uint32_t(timer_chainAccumulator) + timer_divider;
    timer_chainAccumulator = uint16_t(sum);
    if (sum > 0xFFFF) {
        // The BIOS handler acknowledges the PIC and returns from the interrupt.
        pc::jumpFar(timer_prevHandler);
        return;
    }
    pc::outp(0x20, 0x20);
}

}  // namespace meridovante
