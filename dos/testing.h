// The switches for tests (MERIDOV /? lists them), read from the command
// tail: /T fixes the time of day the program reads, /F ends the run after a
// frame through the program's own keyboard handler, /D dumps video memory at
// frames, /O logs the AdLib register writes. Frames are counted as the
// emulated PC counts them: a frame starts at a main-flow read of 3DAh with
// bit 3 set whose previous main-flow port access was a 3DAh read with bit 3
// clear. Without switches none of this runs.
//
// Nothing is written to disk at interrupt level: the register writes wait
// in a ring until the main flow reaches a frame or a file read.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace dos::testing {

extern bool g_active;
extern bool g_injecting;

inline bool active() { return g_active; }

// The exit status of a run whose dumps or log could not all be written.
inline constexpr int kFileNotWritten = 4;

// Reads the command tail; a bad one ends the program with status 2.
void start();
// Writes what is still waiting and names each file that could not be
// written in full (none of it is left); false when there was one.
bool finish();

// Port accesses, from pc::inp and pc::outp.
void mainFlowRead(uint16_t port, uint8_t value);
// False when the write is kept from the hardware.
bool takesWrite(uint16_t port, uint8_t value, bool mainFlow);
// An OPL2 register write by the replay routine's own port loop: the index
// to `port`, the value to port + 1.
void registerWritten(uint16_t port, uint8_t reg, uint8_t value);
// The keyboard byte of a key the test presses.
inline bool replacesRead(uint16_t port, uint8_t& value) {
    if (!g_injecting || port != 0x60) return false;
    value = 0x01;  // Escape pressed
    return true;
}

// The main flow turned interrupts on.
void interruptsOn();
// The main flow is between frames with time to spare.
void mainFlowIdle();
// An interrupt vector was set through DOS; `ours` when to a program routine.
void vectorSet(uint8_t vector, bool ours);
// The answer to INT 21h 2Ch, replaced under /T.
void timeOfDay(pc::Regs& regs);

}  // namespace dos::testing
