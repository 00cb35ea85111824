#include "dos/measure.h"

#include "dos/dos.h"

extern "C" uint8_t dos_interrupt_stack[];
extern "C" uint8_t dos_interrupt_stack_top[];
extern "C" uint8_t dos_stack_top[];

namespace dos::measure {

namespace {

constexpr uint32_t kTickCounts = 23863;  // the program's 50 Hz divider
constexpr uint8_t kPaint = 0xA5;

uint16_t g_log = 0;
char g_lines[512];
uint16_t g_used = 0;

bool g_timing = false;  // a frame started and its work is being timed
uint32_t g_frame = 0, g_frameTick = 0;
uint64_t g_startCount = 0;

void flush() {
    if (g_log && g_used) writeHandle(g_log, linearOf(g_lines), g_used);
    g_used = 0;
}

void line(uint32_t frame, uint32_t tick, uint32_t work, uint64_t start) {
    if (!g_log) return;
    if (g_used > sizeof g_lines - 56) flush();
    // The start in counts below 2^32 (an hour), enough for a show.
    g_used =
        uint16_t(g_used + pc::snprintf(g_lines + g_used, 56, "%lu %lu %lu %lu\r\n", static_cast<unsigned long>(frame),
                                       static_cast<unsigned long>(tick), static_cast<unsigned long>(work),
                                       static_cast<unsigned long>(uint32_t(start))));
}

// The time in interval-timer counts since the program's timer started: the
// ticks taken and channel 0's count down from the divider. A tick that is
// due but not yet taken (IRQ 0 requested, the count just reloaded) counts.
uint64_t now() {
    uint16_t flags;
    uint8_t lo, hi, requests;
    asm volatile(
        "pushfw; popw %0; cli\n"
        "movb $0x00, %%al; outb %%al, $0x43\n"  // latch channel 0
        "inb $0x40, %%al; movb %%al, %1\n"
        "inb $0x40, %%al; movb %%al, %2\n"
        "movb $0x0A, %%al; outb %%al, $0x20\n"  // the request register
        "inb $0x20, %%al; movb %%al, %3\n"
        : "=r"(flags), "=q"(lo), "=q"(hi), "=q"(requests)
        :
        : "eax", "memory");
    const uint32_t ticks = timerInterrupts();
    asm volatile("pushw %0; popfw" ::"r"(flags) : "memory", "cc");
    const uint16_t count = uint16_t(lo | (hi << 8));
    uint64_t t = uint64_t(ticks) * kTickCounts + (kTickCounts - count);
    if ((requests & 1) && count > kTickCounts / 2) t += kTickCounts;
    return t;
}

uint64_t g_tickStart = 0, g_tickLongest = 0, g_tickSum = 0;
uint32_t g_tickCount = 0;
void probe(bool starting) {
    const uint64_t t = now();
    if (starting) {
        g_tickStart = t;
        return;
    }
    const uint64_t d = t - g_tickStart;
    g_tickSum += d;
    ++g_tickCount;
    if (d > g_tickLongest) g_tickLongest = d;
}

uint16_t untouched(const uint8_t* from, uint16_t limit) {
    uint16_t n = 0;
    while (n < limit && from[n] == kPaint) ++n;
    return n;
}

}  // namespace

void start() {
    g_log = createFile("FRAMES.LOG");
    dos_tick_probe = probe;
    // Both stacks painted, to count the bytes that stay untouched.
    uintptr_t sp;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    for (uintptr_t p = uintptr_t(dos_heap_limit); p < sp - 64; ++p) *reinterpret_cast<uint8_t*>(p) = kPaint;
    for (uint8_t* p = dos_interrupt_stack; p < dos_interrupt_stack_top; ++p) *p = kPaint;
}

void frameStarted(uint32_t frame) {
    if (g_timing) line(g_frame, g_frameTick, 0, g_startCount);  // no wait came: the run ended
    g_frame = frame;
    g_frameTick = timerInterrupts();
    g_timing = g_frameTick > 0;
    if (g_timing) g_startCount = now();
    else line(frame, g_frameTick, 0, 0);
}

void presentStarted() {
    if (!g_timing) return;
    g_timing = false;
    line(g_frame, g_frameTick, uint32_t(now() - g_startCount), g_startCount);
}

void finish() {
    if (!g_log) return;
    if (g_timing) line(g_frame, g_frameTick, 0, g_startCount);
    g_timing = false;
    flush();
    char text[96];
    const uint16_t stackBytes = uint16_t(uintptr_t(dos_stack_top) - uintptr_t(dos_heap_limit));
    const uint16_t interruptStackBytes = uint16_t(dos_interrupt_stack_top - dos_interrupt_stack);
    const int n = pc::snprintf(text, sizeof text, "# stack %u of %u bytes, interrupt stack %u of %u\r\n",
                               unsigned(stackBytes - untouched(dos_heap_limit, stackBytes)), unsigned(stackBytes),
                               unsigned(interruptStackBytes - untouched(dos_interrupt_stack, interruptStackBytes)),
                               unsigned(interruptStackBytes));
    writeHandle(g_log, linearOf(text), uint32_t(n));
    const int m = pc::snprintf(text, sizeof text, "# ticks %lu, handler mean %lu longest %lu counts\r\n",
                               (unsigned long)g_tickCount, (unsigned long)(g_tickCount ? g_tickSum / g_tickCount : 0),
                               (unsigned long)g_tickLongest);
    writeHandle(g_log, linearOf(text), uint32_t(m));
    closeHandle(g_log);
    g_log = 0;
}

}  // namespace dos::measure
