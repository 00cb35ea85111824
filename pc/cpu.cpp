#include "pc/cpu.h"

#include "pc/fault.h"
#include "pc/layout.h"
#include "pc/machine.h"

namespace pc {

namespace {
const std::string kNoName;

// One more level of far calls and interrupts, refused past the limit before
// it can take the host's stack.
class Nested {
public:
    explicit Nested(int& nesting) : nesting_(nesting) {
        if (nesting_ >= Cpu::kMaxNesting)
            machineFault("far calls and interrupts nested %d deep: the program's stack overflowed", nesting_ + 1);
        ++nesting_;
    }
    ~Nested() { --nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    int& nesting_;
};
}  // namespace

void Cpu::setInterruptFlag(bool enabled) {
    if (machine_.trace().active())
        machine_.trace().each([&](TraceObserver& o) { o.interruptFlag(machine_.scheduler().now(), depth_, enabled); });
    if_ = enabled;
}

void Cpu::define(FarPtr address, std::string name, Body body) {
    routines_[address.linear()] = Entry{std::move(name), std::move(body)};
}

FarPtr Cpu::addressOf(Routine routine, const char* name) {
    if (auto it = programRoutines_.find(routine); it != programRoutines_.end()) return it->second;
    const FarPtr address{layout::kProgramCodeSegment, nextProgramOffset_};
    nextProgramOffset_ = uint16_t(nextProgramOffset_ + 0x10);
    define(address, name, [routine](Regs&) { routine(); });
    programRoutines_.emplace(routine, address);
    return address;
}

const std::string& Cpu::nameAt(FarPtr address) const {
    auto it = routines_.find(address.linear());
    return it == routines_.end() ? kNoName : it->second.name;
}

const Cpu::Entry& Cpu::entryAt(FarPtr address, const char* how, int vector) const {
    auto it = routines_.find(address.linear());
    if (it == routines_.end()) {
        if (vector >= 0)
            machineFault("interrupt %02Xh: its vector %04X:%04X points where no routine lives", vector, address.segment,
                         address.offset);
        machineFault("%s to %04X:%04X, where no routine lives", how, address.segment, address.offset);
    }
    return it->second;
}

void Cpu::enter(const Entry& entry, Regs& regs) {
    const Nested level(nesting_);
    ++depth_;
    try {
        entry.body(regs);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
}

void Cpu::callFar(FarPtr target, bool jump) {
    const Entry& entry = entryAt(target, jump ? "far jump" : "far call");
    if (machine_.trace().active())
        machine_.trace().each(
            [&](TraceObserver& o) { o.farTransfer(machine_.scheduler().now(), depth_, target, jump); });
    // A far call runs at the caller's level; the routine is not an interrupt.
    Regs none;
    const Nested level(nesting_);
    entry.body(none);
}

void Cpu::softwareInterrupt(uint8_t number, Regs& regs) {
    const FarPtr target = machine_.memory().vector(number);
    const Entry& entry = entryAt(target, "interrupt", number);
    const Regs in = regs;
    const bool savedIf = if_;
    if_ = false;
    enter(entry, regs);
    if_ = savedIf;  // IRET
    if (machine_.trace().active())
        machine_.trace().each(
            [&](TraceObserver& o) { o.softwareInterrupt(machine_.scheduler().now(), depth_, number, in, regs); });
}

void Cpu::hardwareInterrupt(uint8_t vector) {
    const FarPtr target = machine_.memory().vector(vector);
    const Entry& entry = entryAt(target, "interrupt", vector);
    const bool savedIf = if_;
    if_ = false;
    Regs regs;
    enter(entry, regs);
    if_ = savedIf;  // IRET
}

}  // namespace pc
