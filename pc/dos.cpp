#include "pc/dos.h"

#include <algorithm>

#include "pc/bios.h"
#include "pc/fault.h"
#include "pc/layout.h"
#include "pc/machine.h"
#include "pc/time_of_day.h"

namespace pc {

namespace {
constexpr uint16_t kErrorInvalidFunction = 1, kErrorArenaTrashed = 7, kErrorNoMemory = 8, kErrorBadBlock = 9;
}

void Dos::boot() {
    machine_.cpu().define(kServices, "DOS INT 21h", [this](Regs& r) { services(r); });
    machine_.memory().setVector(0x21, kServices);

    const uint32_t endSegment = machine_.config().conventionalKb * 64u;
    writeBlock(Block{layout::kProgramMcbSegment, false, layout::kProgramPspSegment,
                     uint16_t(layout::kArenaSegment - layout::kProgramMcbSegment - 1)});
    writeBlock(Block{layout::kArenaSegment, true, 0, uint16_t(endSegment - layout::kArenaSegment - 1)});
}

bool Dos::readBlock(uint16_t mcb, Block& out) const {
    const Memory& m = machine_.memory();
    const uint32_t at = uint32_t(mcb) * 16;
    const uint8_t signature = m.read8(at);
    if (signature != 'M' && signature != 'Z') return false;
    out = Block{mcb, signature == 'Z', m.read16(at + 1), m.read16(at + 3)};
    return true;
}

void Dos::writeBlock(const Block& b) {
    Memory& m = machine_.memory();
    const uint32_t at = uint32_t(b.mcb) * 16;
    m.write8(at, b.last ? 'Z' : 'M');
    m.write16(at + 1, b.owner);
    m.write16(at + 3, b.size);
}

bool Dos::coalesce() {
    Block b;
    uint16_t mcb = layout::kProgramMcbSegment;
    for (int guard = 0; guard < 0x10000; ++guard) {
        if (!readBlock(mcb, b)) return false;
        if (b.last) return true;
        Block next;
        const uint32_t nextMcb = uint32_t(mcb) + b.size + 1;
        if (nextMcb > 0xFFFF || !readBlock(uint16_t(nextMcb), next)) return false;
        if (b.owner == 0 && next.owner == 0) {
            b.size = uint16_t(b.size + next.size + 1);
            b.last = next.last;
            writeBlock(b);
            continue;  // look at the merged block again
        }
        mcb = uint16_t(nextMcb);
    }
    return false;
}

template <class Visit>
void Dos::forEachBlock(Visit&& visit) const {
    Block b;
    for (uint32_t mcb = layout::kProgramMcbSegment; mcb <= 0xFFFF && readBlock(uint16_t(mcb), b);
         mcb += uint32_t(b.size) + 1) {
        if (!visit(b) || b.last) break;
    }
}

uint16_t Dos::largestFreeBlock() const {
    uint16_t largest = 0;
    forEachBlock([&](const Block& b) {
        if (b.owner == 0 && b.size > largest) largest = b.size;
        return true;
    });
    return largest;
}

void Dos::allocate(Regs& r) {
    const uint16_t wanted = r.bx;
    if (!coalesce()) {
        r.carry = true;
        r.ax = kErrorArenaTrashed;
        r.bx = 0;
        return;
    }
    uint16_t largest = 0;
    bool found = false;
    forEachBlock([&](Block b) {
        if (b.owner != 0) return true;
        if (b.size < wanted) {
            largest = std::max(largest, b.size);
            return true;
        }
        if (b.size > wanted) {
            writeBlock(Block{uint16_t(b.mcb + wanted + 1), b.last, 0, uint16_t(b.size - wanted - 1)});
            b.last = false;
        }
        b.owner = layout::kProgramPspSegment;
        b.size = wanted;
        writeBlock(b);
        r.ax = uint16_t(b.mcb + 1);
        found = true;
        return false;
    });
    r.carry = !found;
    if (found) return;
    r.ax = kErrorNoMemory;
    r.bx = largest;
}

void Dos::release(Regs& r) {
    bool released = false;
    forEachBlock([&](Block b) {
        if (uint32_t(b.mcb) + 1 != r.es || b.mcb == layout::kProgramMcbSegment) return true;
        b.owner = 0;
        writeBlock(b);
        released = true;
        return false;
    });
    r.carry = !released;
    if (released) return;
    Block b;
    r.ax = readBlock(uint16_t(r.es - 1), b) ? kErrorArenaTrashed : kErrorBadBlock;
}

void Dos::resize(Regs& r) {
    Block b;
    if (!coalesce() || !readBlock(uint16_t(r.es - 1), b) || b.owner == 0) {
        r.carry = true;
        r.ax = kErrorBadBlock;
        return;
    }
    const uint16_t wanted = r.bx;
    uint32_t room = b.size;
    Block next{};
    const bool hasFreeNext = !b.last && readBlock(uint16_t(b.mcb + b.size + 1), next) && next.owner == 0;
    if (hasFreeNext) room += uint32_t(next.size) + 1;
    if (wanted > room) {
        r.carry = true;
        r.ax = kErrorNoMemory;
        r.bx = uint16_t(room);
        return;
    }
    const bool last = hasFreeNext ? next.last : b.last;
    if (room > wanted) {
        writeBlock(Block{uint16_t(b.mcb + wanted + 1), last, 0, uint16_t(room - wanted - 1)});
        b.last = false;
    } else {
        b.last = last;
    }
    b.size = wanted;
    writeBlock(b);
    r.carry = false;
}

void Dos::timeOfDay(Regs& r) const {
    time_of_day::setDosTime(r, time_of_day::hundredthsAt(machine_.bios().tickCount()));
    r.setAl(0);
}

void Dos::services(Regs& r) {
    Memory& m = machine_.memory();
    r.carry = false;
    switch (r.ah()) {
        case 0x25: {
            const FarPtr from = m.vector(r.al());
            const FarPtr to{r.ds, r.dx};
            m.setVector(r.al(), to);
            if (machine_.trace().active())
                machine_.trace().each(
                    [&](TraceObserver& o) { o.vectorChanged(machine_.scheduler().now(), r.al(), from, to); });
            break;
        }
        case 0x35: {
            const FarPtr v = m.vector(r.al());
            r.es = v.segment;
            r.bx = v.offset;
            break;
        }
        case 0x2C: timeOfDay(r); break;
        case 0x30:
            r.ax = 0x0005;  // DOS 5.0
            r.setBh(machine_.config().dosOemNumber);
            r.setBl(0);
            r.cx = 0;
            break;
        case 0x48: allocate(r); break;
        case 0x49: release(r); break;
        case 0x4A: resize(r); break;
        case 0x4C: throw ProgramExit{r.al()};
        default:
            r.carry = true;
            r.ax = kErrorInvalidFunction;
            break;
    }
}

}  // namespace pc
