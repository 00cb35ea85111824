// The real PC under pc/api.h: what the pieces of the DOS build share.
//
// The program runs as a tiny-model .COM: code, data, near heap and stack in
// the one 64 KiB segment of its PSP, CS = DS = ES = SS, in unreal mode (DS
// and ES reach the whole first MiB through 32-bit offsets). -m16 code uses
// 32-bit pointers: a pointer is an offset from DS, so a linear address L is
// the pointer L - DS * 16.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/api.h"

// The register set of a real-mode call, in the order entries.S reads it.
struct DosRegs {
    uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};

extern "C" {
// entries.S
void dos_call_interrupt(uint32_t handler, DosRegs* regs);
void dos_call_far(uint32_t routine);
extern const uint8_t dos_slots[];
extern const uint8_t dos_slots_end[];
extern uint8_t dos_slot_kind[];                // 0 far-called, 1 interrupt handler
extern void (*dos_tick_probe)(bool starting);  // FRAMELOG's timing of the timer's handler
uint32_t dos_dispatch(uint32_t slot);

// unreal.S
void unreal_enter();
void unreal_fault();
extern uint16_t unreal_fault_previous[2];

// The linker script.
extern uint8_t dos_heap_start[];
extern uint8_t dos_heap_limit[];
}

namespace dos {

inline constexpr uint16_t kCarry = 0x0001;

// Segment of the program (CS = DS = ES = SS) and its linear base.
uint16_t programSegment();
inline uint32_t programBase() { return uint32_t(programSegment()) << 4; }

// A pointer's linear address and back.
inline uint32_t linearOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)) + programBase(); }
inline uint8_t* pointerTo(uint32_t linear) { return reinterpret_cast<uint8_t*>(uintptr_t(linear - programBase())); }

// A far pointer (segment:offset) as the thunks take it: offset low, segment high.
inline uint32_t farWord(pc::FarPtr p) { return uint32_t(p.offset) | (uint32_t(p.segment) << 16); }

// INT n through the vector table, with unreal mode restored afterwards.
void interrupt(uint8_t number, DosRegs& r);
// INT 21h; the carry flag's result.
bool dosCall(DosRegs& r);

// The interrupt flag.
bool interruptsEnabled();

// Interrupt nesting: 0 in the main flow.
int interruptDepth();
// Timer interrupts the program's vector-8 handler has taken.
uint32_t timerInterrupts();

// Runtime start-up and shut-down (crt.cpp); false when a test file could not
// be written in full.
void startRuntime();
bool stopRuntime();

// Standard output, as text (LF written as CR LF).
void writeStandardOutput(const char* text, size_t length);

// Why a file operation failed: DOS's error code (the extended error's, where
// the call only says that the critical-error handler failed it), or
// kDiskFull for a write that stopped short.
inline constexpr uint16_t kDiskFull = 0x27;
// A few words on an error code; null for one without them.
const char* errorText(uint16_t error);

// Raw writes to a DOS handle, from any linear address.
bool writeHandle(uint16_t handle, uint32_t linear, uint32_t count);
// The same, with the reason it could not write them all (0: all written).
uint16_t writeAll(uint16_t handle, uint32_t linear, uint32_t count);
// Creates (or truncates) a file in the current folder; 0 on failure, with
// the reason in *error.
uint16_t createFile(const char* name, uint16_t* error = nullptr);
void closeHandle(uint16_t handle);
void removeFile(const char* name);

// The near heap (heap.cpp).
void initNearHeap();

// Formatted text (format.cpp): `emit` receives the output piece by piece.
using Emit = void (*)(void* context, const char* text, size_t length);
int formatText(Emit emit, void* context, const char* format, va_list args);

}  // namespace dos
