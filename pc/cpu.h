// The processor, as far as a native program needs one.
//
// Models: the interrupt flag; far routines (native functions with a
// segment:offset address, reached by far calls, far jumps and through the
// interrupt vector table); INT n and hardware interrupt entry, which push the
// flags, clear IF, run the routine and restore the flags on IRET; the
// nesting depth, which tells the program's main flow (depth 0) from
// interrupt level.
// Leaves out: instruction execution and timing (the program is native code),
// the stack, and registers other than those an INT passes (Regs). Segment
// registers are fixed by the loader; a handler's "load the program's data
// segment" has nothing to do. Nesting runs on the host's own stack, so far
// calls and interrupts nested deeper than kMaxNesting are a machine fault:
// a real-mode stack of 4 KiB holds no more than 1,024 far return addresses,
// and a program that goes deeper has overflowed it on the real machine too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "pc/api.h"

namespace pc {

class Machine;

class Cpu {
public:
    // A routine reached through a far address. It receives the register set
    // of the INT that entered it (an empty one for far calls and IRQs).
    using Body = std::function<void(Regs&)>;

    static constexpr int kMaxNesting = 1024;

    explicit Cpu(Machine& machine) : machine_(machine) {}

    bool interruptsEnabled() const { return if_; }
    void setInterruptFlag(bool enabled);
    int depth() const { return depth_; }

    // Registers a routine at a fixed address (BIOS and DOS entry points).
    void define(FarPtr address, std::string name, Body body);
    // The address of a program routine, given one on first use.
    FarPtr addressOf(Routine routine, const char* name);
    // The name of the routine at an address, or "" if none lives there.
    const std::string& nameAt(FarPtr address) const;

    void callFar(FarPtr target, bool jump);
    // INT number through the vector table.
    void softwareInterrupt(uint8_t number, Regs& regs);
    // Hardware interrupt entry for an IRQ the PIC has handed over.
    void hardwareInterrupt(uint8_t vector);

private:
    struct Entry {
        std::string name;
        Body body;
    };
    const Entry& entryAt(FarPtr address, const char* how, int vector = -1) const;
    void enter(const Entry& entry, Regs& regs);

    Machine& machine_;
    bool if_ = true;
    int depth_ = 0;
    int nesting_ = 0;                               // far calls and interrupts under way
    std::unordered_map<uint32_t, Entry> routines_;  // by linear address
    std::unordered_map<Routine, FarPtr> programRoutines_;
    uint16_t nextProgramOffset_ = 0x0010;
};

}  // namespace pc
