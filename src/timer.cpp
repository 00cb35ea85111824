#include "src/timer.h"

#include "src/timera.h"

namespace meridovante {

namespace {
uint32_t s_lastTicks = 0;
uint32_t s_elapsedTicks = 0;

pc::FarPtr getVector(uint8_t vector) {
    pc::Regs r;
    r.setAh(0x35);
    r.setAl(vector);
    pc::int86(0x21, r);
    return pc::FarPtr{r.es, r.bx};
}

void setVector(uint8_t vector, pc::FarPtr handler) {
    pc::Regs r;
    r.setAh(0x25);
    r.setAl(vector);
    r.ds = handler.segment;
    r.dx = handler.offset;
    pc::int86(0x21, r);
}
}  // namespace

void timer_init() {
    timer_divider = uint16_t(BaseFrequencyHz / TimerFrequencyHz);
    pc::cli();
    timer_setPrevHandler(getVector(0x08));
    setVector(0x08, pc::farAddressOf(timer_handler, "timer_handler"));
    pc::outp(0x43, 0x34);  // channel 0, low then high byte, mode 2, binary
    pc::outp(0x40, uint8_t(timer_divider & 0xFF));
    pc::outp(0x40, uint8_t(timer_divider >> 8));
    pc::sti();
}

void timer_deinit() {
    if (timer_getPrevHandler().isNull()) return;
    pc::cli();
    pc::outp(0x43, 0x34);
    pc::outp(0x40, 0);  // count 0 = 65536, the BIOS rate
    pc::outp(0x40, 0);
    setVector(0x08, timer_getPrevHandler());
    pc::sti();
}

void timer_setCallback(pc::FarPtr callback) {
    pc::cli();
    timer_callback = callback;
    pc::sti();
}

void timer_start() { s_lastTicks = timer_getTicks(); }

uint32_t timer_getTicks() {
    // The handler is the only writer and may strike between the two 16-bit
    // halves of the read; two equal reads in a row belong to one tick.
    uint32_t ticks = timer_frameCount;
    for (uint32_t again = timer_frameCount; again != ticks; again = timer_frameCount) ticks = again;
    return ticks;
}

uint32_t timer_update() {
    const uint32_t now = timer_getTicks();
    const uint32_t delta = now - s_lastTicks;
    s_lastTicks = now;
    s_elapsedTicks += delta;
    return delta;
}

uint32_t timer_getElapsedTicks() { return s_elapsedTicks; }

}  // namespace meridovante
