#include "pc/trace.h"

#include <algorithm>
#include <cinttypes>

namespace pc {

void Trace::detach(TraceObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TextTraceWriter::stamp(Time t, int depth) {
    const uint64_t us = t * 1'000'000 / kOscillatorHz;
    std::fprintf(out_, "%10" PRIu64 ".%06" PRIu64 " %c ", us / 1'000'000, us % 1'000'000, depth ? 'i' : 'm');
}

void TextTraceWriter::portRead(Time t, int depth, uint16_t port, uint8_t value, bool owned) {
    stamp(t, depth);
    std::fprintf(out_, "in  %03Xh = %02Xh%s\n", port, value, owned ? "" : " (unowned)");
}

void TextTraceWriter::portWrite(Time t, int depth, uint16_t port, uint8_t value, bool owned) {
    stamp(t, depth);
    std::fprintf(out_, "out %03Xh, %02Xh%s\n", port, value, owned ? "" : " (unowned)");
}

void TextTraceWriter::softwareInterrupt(Time t, int depth, uint8_t number, const Regs& in, const Regs& out) {
    stamp(t, depth);
    std::fprintf(out_,
                 "int %02Xh ax=%04X bx=%04X cx=%04X dx=%04X ds=%04X es=%04X -> ax=%04X bx=%04X cx=%04X dx=%04X "
                 "es=%04X cf=%d\n",
                 number, in.ax, in.bx, in.cx, in.dx, in.ds, in.es, out.ax, out.bx, out.cx, out.dx, out.es,
                 out.carry ? 1 : 0);
}

void TextTraceWriter::irqDelivered(Time t, int line, uint8_t vector) {
    stamp(t, 1);
    std::fprintf(out_, "irq %d -> int %02Xh\n", line, vector);
}

void TextTraceWriter::vectorChanged(Time t, uint8_t vector, FarPtr from, FarPtr to) {
    stamp(t, 0);
    std::fprintf(out_, "vector %02Xh %04X:%04X -> %04X:%04X\n", vector, from.segment, from.offset, to.segment,
                 to.offset);
}

void TextTraceWriter::interruptFlag(Time t, int depth, bool enabled) {
    stamp(t, depth);
    std::fprintf(out_, "%s\n", enabled ? "sti" : "cli");
}

void TextTraceWriter::farTransfer(Time t, int depth, FarPtr target, bool jump) {
    stamp(t, depth);
    std::fprintf(out_, "%s far %04X:%04X\n", jump ? "jmp" : "call", target.segment, target.offset);
}

void TextTraceWriter::fileRead(Time t, size_t requested, size_t got) {
    stamp(t, 0);
    std::fprintf(out_, "fread %zu -> %zu\n", requested, got);
}

void TextTraceWriter::frameObserved(Time t, uint64_t frame) {
    stamp(t, 0);
    std::fprintf(out_, "frame %" PRIu64 "\n", frame);
}

}  // namespace pc
