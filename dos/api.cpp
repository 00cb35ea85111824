// pc/api.h on a real PC: memory through unreal-mode pointers, the ports
// and the interrupt flag with IN, OUT, CLI and STI, software interrupts
// through the vector table, and far routines with real entry points.
#include "pc/api.h"

#include "dos/dos.h"
#include "dos/testing.h"

uint8_t dos_slot_kind[8] = {};
void (*dos_tick_probe)(bool) = nullptr;

namespace dos {

namespace {

constexpr int kSlots = 8;
constexpr uint16_t kSlotBytes = 8;

pc::Routine g_routines[kSlots] = {};
int g_depth = 0;
int g_timerSlot = -1;  // the slot installed at vector 8
uint32_t g_timerInterrupts = 0;

// Where a handler's jumpFar leaves its target for entries.S.
struct Chain {
    uint32_t target = 0;
};
Chain* g_chain = nullptr;

uint16_t slotOffset(int slot) { return uint16_t(uintptr_t(dos_slots) + uint16_t(slot) * kSlotBytes); }

// The slot a far address names, or -1.
int slotAt(pc::FarPtr p) {
    if (p.segment != programSegment()) return -1;
    const uint16_t first = slotOffset(0), end = uint16_t(uintptr_t(dos_slots_end));
    if (p.offset < first || p.offset >= end || (p.offset - first) % kSlotBytes) return -1;
    return (p.offset - first) / kSlotBytes;
}

// An interrupt vector set through DOS: a slot installed there is entered as
// an interrupt handler from now on.
void noteVector(uint8_t vector, pc::FarPtr handler) {
    const int slot = slotAt(handler);
    if (slot >= 0) dos_slot_kind[slot] = 1;
    if (vector == 0x08) g_timerSlot = slot;
    testing::vectorSet(vector, slot >= 0);
}

}  // namespace

uint16_t programSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

int interruptDepth() { return g_depth; }
uint32_t timerInterrupts() { return g_timerInterrupts; }

bool interruptsEnabled() {
    uint16_t flags;
    asm volatile("pushfw; popw %0" : "=r"(flags));
    return flags & 0x0200;
}

void interrupt(uint8_t number, DosRegs& r) {
    const uint8_t* vector = pointerTo(uint32_t(number) * 4);
    uint32_t handler = 0;
    for (int i = 3; i >= 0; --i) handler = (handler << 8) | vector[i];
    dos_call_interrupt(handler, &r);
    // A memory manager or disk cache that switched modes in the call may
    // have left 64 KiB limits behind.
    unreal_enter();
}

bool dosCall(DosRegs& r) {
    interrupt(0x21, r);
    return r.flags & kCarry;
}

}  // namespace dos

extern "C" uint32_t dos_dispatch(uint32_t slot) {
    using namespace dos;
    if (slot >= uint32_t(kSlots) || !g_routines[slot]) return 0;
    const bool handler = dos_slot_kind[slot] != 0;
    Chain mine;
    Chain* const outer = g_chain;
    g_chain = handler ? &mine : nullptr;
    if (handler) {
        ++g_depth;
        if (int(slot) == g_timerSlot) ++g_timerInterrupts;
    }
    const bool timer = handler && int(slot) == g_timerSlot && dos_tick_probe;
    if (timer) dos_tick_probe(true);
    g_routines[slot]();
    if (timer) dos_tick_probe(false);
    asm volatile("cli" ::: "memory");
    if (handler) --g_depth;
    g_chain = outer;
    return mine.target;
}

namespace pc {

std::span<uint8_t> bytes(FarPtr p, uint32_t count) { return {dos::pointerTo(p.linear()), count}; }
uint8_t peekb(FarPtr p) { return *dos::pointerTo(p.linear()); }
void pokeb(FarPtr p, uint8_t value) { *dos::pointerTo(p.linear()) = value; }
uint16_t peekw(FarPtr p) {
    const uint8_t* b = dos::pointerTo(p.linear());
    return uint16_t(b[0] | (b[1] << 8));
}
void pokew(FarPtr p, uint16_t value) {
    uint8_t* b = dos::pointerTo(p.linear());
    b[0] = uint8_t(value);
    b[1] = uint8_t(value >> 8);
}

uint16_t dataSegment() { return dos::programSegment(); }

SegmentRegisters segmentRegisters() {
    SegmentRegisters s;
    asm volatile("movw %%es, %0; movw %%cs, %1; movw %%ss, %2; movw %%ds, %3"
                 : "=r"(s.es), "=r"(s.cs), "=r"(s.ss), "=r"(s.ds));
    return s;
}

uint8_t inp(uint16_t port) {
    uint8_t value;
    if (dos::testing::replacesRead(port, value)) return value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port) : "memory");
    if (dos::testing::active() && dos::g_depth == 0) dos::testing::mainFlowRead(port, value);
    return value;
}

void outp(uint16_t port, uint8_t value) {
    if (dos::testing::active() && !dos::testing::takesWrite(port, value, dos::g_depth == 0)) return;
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

void cli() { asm volatile("cli" ::: "memory"); }

void sti() {
    asm volatile("sti" ::: "memory");
    if (dos::testing::active() && dos::g_depth == 0) dos::testing::interruptsOn();
}

void int86(uint8_t number, Regs& regs) {
    DosRegs r{regs.ax, regs.bx, regs.cx, regs.dx, regs.si, regs.di, regs.ds, regs.es, 0};
    const bool setVector = number == 0x21 && regs.ah() == 0x25;
    const bool timeOfDay = number == 0x21 && regs.ah() == 0x2C;
    const uint8_t vector = regs.al();
    const FarPtr handler{regs.ds, regs.dx};
    dos::interrupt(number, r);
    regs.ax = r.ax;
    regs.bx = r.bx;
    regs.cx = r.cx;
    regs.dx = r.dx;
    regs.si = r.si;
    regs.di = r.di;
    regs.ds = r.ds;
    regs.es = r.es;
    regs.carry = r.flags & dos::kCarry;
    if (setVector) dos::noteVector(vector, handler);
    if (timeOfDay) dos::testing::timeOfDay(regs);
}

// Slots are handed out in order and kept; a slot is far-called until it is
// installed at an interrupt vector.
FarPtr farAddressOf(Routine routine, const char*) {
    using namespace dos;
    int slot = 0;
    while (slot < kSlots && g_routines[slot] && g_routines[slot] != routine) ++slot;
    if (slot == kSlots) {
        static const char kFull[] = "MERIDOV: out of far routine entries\n";
        writeStandardOutput(kFull, sizeof kFull - 1);
        exit(3);
    }
    g_routines[slot] = routine;
    return FarPtr{programSegment(), slotOffset(slot)};
}

// A far-called routine of the program's own runs straight away: its entry
// would only save the registers, find the routine and run it on this stack
// with this interrupt flag (the timer's handler calls the replay routine so
// at every tick). Anything else gets a real far call.
void callFar(FarPtr target) {
    const int slot = dos::slotAt(target);
    if (slot >= 0 && dos_slot_kind[slot] == 0 && dos::g_routines[slot]) dos::g_routines[slot]();
    else dos_call_far(dos::farWord(target));
}

void jumpFar(FarPtr target) {
    if (dos::g_chain) dos::g_chain->target = dos::farWord(target);
    else callFar(target);
}

}  // namespace pc
