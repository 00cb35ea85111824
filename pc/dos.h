// DOS, the INT 21h services a program of this kind uses.
//
// Models: 25h/35h set and get an interrupt vector; 2Ch time of day, derived
// from the BIOS tick count the way FreeDOS and DOSBox do it; 30h version
// (5.0, OEM number configurable, MS-DOS and DOSBox report FFh); 48h, 49h and
// 4Ah over a real chain of memory control blocks in conventional memory
// (first fit, free neighbours merged as the chain is walked, carry with AX =
// 7, 8 or 9 and BX = largest block on failure); 4Ch terminate. Any other
// function returns carry set and AX = 1 (invalid function).
// Leaves out: files through INT 21h (the program uses the C runtime's
// streams), the date, upper memory, allocation strategies other than first
// fit, and the PSP's contents beyond its place in the chain.
// Facts: RBIL INT 21h 25, 2C, 30, 35, 48, 49, 4A; the time of day is
// ticks x 6553600 / 1193180 hundredths, as FreeDOS's kernel/sysclk.c has it.
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace pc {

class Machine;

class Dos {
public:
    static constexpr FarPtr kServices{0x0050, 0x0100};

    explicit Dos(Machine& machine) : machine_(machine) {}

    // Vector 21h and the memory arena as they are when the program starts.
    void boot();

    // Arena inspection for tests and reports.
    uint16_t largestFreeBlock() const;

private:
    void services(Regs& r);
    void timeOfDay(Regs& r) const;
    void allocate(Regs& r);
    void release(Regs& r);
    void resize(Regs& r);

    struct Block {
        uint16_t mcb;  // segment of the control block; the block starts at mcb + 1
        bool last;
        uint16_t owner;
        uint16_t size;  // paragraphs
    };
    bool readBlock(uint16_t mcb, Block& out) const;
    // Calls visit(block) along the chain, as far as it is intact and stays
    // below 1 MiB, until visit returns false.
    template <class Visit>
    void forEachBlock(Visit&& visit) const;
    void writeBlock(const Block& b);
    // Walks the chain, merging free neighbours. False when it is broken.
    bool coalesce();

    Machine& machine_;
};

}  // namespace pc
