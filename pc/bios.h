// The ROM BIOS: its data area, its timer and keyboard interrupt handlers and
// the dispatch of its video services to the adapter.
//
// Models: the BIOS data area fields the machine uses (equipment word, memory
// size, keyboard flags and the 16-word key ring at 0040:001Eh, the tick
// count at 0040:006Ch with its midnight flag, the diskette motor count); the
// INT 08h handler (STI, count the tick, roll over at 1800B0h ticks, motor
// count, INT 1Ch, EOI); the INT 09h handler (read 60h, shift and lock flags,
// US-layout characters into the ring, a full ring drops the key, EOI); INT
// 10h, handed to the display adapter; a dummy IRET for every other vector.
// Leaves out: the beep on a full key ring, Ctrl+Alt+Del, Ctrl+Break (INT 1Bh
// is called, it returns), Pause, PrtSc's screen print, INT 16h and INT 1Ah.
// Facts: IBM PC/AT Technical Reference, BIOS listing: INT 08h runs STI,
// counts 0040:006Ch, rolls over at 1800B0h ticks (setting 0040:0070h), counts
// the motor down, calls INT 1Ch and sends EOI; INT 09h keeps the shift flags
// at 0040:0017h-0018h and stores (scan << 8) | character at the ring's tail,
// losing the key when 15 wait.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace pc {

class Machine;

class Bios {
public:
    // Entry points, at the addresses of the IBM BIOS.
    static constexpr FarPtr kTimerHandler{0xF000, 0xFEA5};
    static constexpr FarPtr kKeyboardHandler{0xF000, 0xE987};
    static constexpr FarPtr kVideoServices{0xF000, 0xF065};
    static constexpr FarPtr kDummyReturn{0xF000, 0xFF53};

    static constexpr uint32_t kTicksPerDay = 0x1800B0;

    explicit Bios(Machine& machine) : machine_(machine) {}

    // Vectors and data area as the power-on self test leaves them.
    void powerOn();

    uint32_t tickCount() const;
    // Keys in the BIOS ring, oldest first, as (scan << 8) | character.
    int keysBuffered() const;
    uint16_t keyAt(int index) const;

private:
    void timerInterrupt();
    void keyboardInterrupt();
    void storeKey(uint16_t key);

    Machine& machine_;
    bool extendedPrefix_ = false;
};

}  // namespace pc
