#include "pc/bios.h"

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/time_of_day.h"

namespace pc {

namespace {

constexpr uint32_t kBda = 0x400;  // linear address of 0040:0000
constexpr uint16_t kEquipment = 0x10, kMemoryKb = 0x13, kShiftFlags = 0x17, kShiftFlags2 = 0x18,
                   kKeyHead = 0x1A, kKeyTail = 0x1C, kKeyRing = 0x1E, kKeyRingEnd = 0x3E, kMotorCount = 0x40,
                   kTicks = 0x6C, kMidnight = 0x70, kKeyRingStart = 0x80, kKeyRingLimit = 0x82;

// US layout, scan codes 00h-39h: the character without and with Shift.
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
static_assert(sizeof kPlain == 0x3A + 1 && sizeof kShifted == 0x3A + 1);

}  // namespace

void Bios::powerOn() {
    Memory& m = machine_.memory();
    Cpu& cpu = machine_.cpu();
    cpu.define(kDummyReturn, "BIOS dummy IRET", [](Regs&) {});
    for (int v = 0; v < 256; ++v) m.setVector(uint8_t(v), kDummyReturn);

    cpu.define(kTimerHandler, "BIOS INT 08h", [this](Regs&) { timerInterrupt(); });
    cpu.define(kKeyboardHandler, "BIOS INT 09h", [this](Regs&) { keyboardInterrupt(); });
    cpu.define(kVideoServices, "BIOS INT 10h", [this](Regs& r) { machine_.video().int10(r); });
    m.setVector(0x08, kTimerHandler);
    m.setVector(0x09, kKeyboardHandler);
    m.setVector(0x10, kVideoServices);

    const bool cga = machine_.config().adapter == AdapterKind::Cga;
    m.write16(kBda + kEquipment, uint16_t(cga ? 0x0021 : 0x0001));  // one diskette; CGA: 80x25 colour
    m.write16(kBda + kMemoryKb, uint16_t(machine_.config().conventionalKb));
    m.write16(kBda + kKeyHead, kKeyRing);
    m.write16(kBda + kKeyTail, kKeyRing);
    m.write16(kBda + kKeyRingStart, kKeyRing);
    m.write16(kBda + kKeyRingLimit, kKeyRingEnd);
    const uint32_t ticks = time_of_day::nearestTick(machine_.config().startHundredths);
    m.write16(kBda + kTicks, uint16_t(ticks));
    m.write16(kBda + kTicks + 2, uint16_t(ticks >> 16));
}

uint32_t Bios::tickCount() const {
    const Memory& m = machine_.memory();
    return uint32_t(m.read16(kBda + kTicks)) | (uint32_t(m.read16(kBda + kTicks + 2)) << 16);
}

void Bios::timerInterrupt() {
    Memory& m = machine_.memory();
    machine_.setInterruptFlag(true);
    uint32_t ticks = tickCount() + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        m.write8(kBda + kMidnight, 1);
    }
    m.write16(kBda + kTicks, uint16_t(ticks));
    m.write16(kBda + kTicks + 2, uint16_t(ticks >> 16));
    if (const uint8_t motor = m.read8(kBda + kMotorCount)) m.write8(kBda + kMotorCount, uint8_t(motor - 1));
    Regs none;
    machine_.cpu().softwareInterrupt(0x1C, none);
    machine_.setInterruptFlag(false);
    machine_.out(0x20, 0x20);
}

void Bios::keyboardInterrupt() {
    Memory& m = machine_.memory();
    const uint8_t code = machine_.in(0x60);
    if (code == 0xE0) {
        extendedPrefix_ = true;
        machine_.out(0x20, 0x20);
        return;
    }
    const bool extended = extendedPrefix_;
    extendedPrefix_ = false;
    const bool release = code & 0x80;
    const uint8_t scan = code & 0x7F;
    uint8_t flags = m.read8(kBda + kShiftFlags);
    uint8_t flags2 = m.read8(kBda + kShiftFlags2);
    auto hold = [&](uint8_t bit) { flags = release ? uint8_t(flags & ~bit) : uint8_t(flags | bit); };
    auto toggle = [&](uint8_t bit, uint8_t heldBit) {
        if (release) {
            flags2 &= uint8_t(~heldBit);
        } else if (!(flags2 & heldBit)) {  // typematic repeats do not toggle again
            flags ^= bit;
            flags2 |= heldBit;
        }
    };
    switch (scan) {
        case 0x2A: if (!extended) hold(0x02); break;  // E0 2A is a fake shift around grey keys
        case 0x36: if (!extended) hold(0x01); break;
        case 0x1D: hold(0x04); break;
        case 0x38: hold(0x08); break;
        case 0x46: toggle(0x10, 0x10); break;
        case 0x45: toggle(0x20, 0x20); break;
        case 0x3A: toggle(0x40, 0x40); break;
        case 0x52: toggle(0x80, 0x80); [[fallthrough]];  // Insert toggles and is a key
        default:
            if (!release) {
                char c = 0;
                if (scan < sizeof kPlain - 1 && !extended) {
                    const bool shift = flags & 0x03;
                    c = shift ? kShifted[scan] : kPlain[scan];
                    if ((flags & 0x40) && c >= 'a' && c <= 'z') c = char(c - 32);
                    else if ((flags & 0x40) && c >= 'A' && c <= 'Z') c = char(c + 32);
                    if ((flags & 0x04) && c >= 'a' && c <= 'z') c = char(c - 96);
                    if ((flags & 0x04) && c >= 'A' && c <= 'Z') c = char(c - 64);
                }
                if (scan != 0) storeKey(uint16_t((scan << 8) | uint8_t(c)));
            }
            break;
    }
    m.write8(kBda + kShiftFlags, flags);
    m.write8(kBda + kShiftFlags2, flags2);
    machine_.out(0x20, 0x20);
}

void Bios::storeKey(uint16_t key) {
    Memory& m = machine_.memory();
    const uint16_t tail = m.read16(kBda + kKeyTail);
    uint16_t next = uint16_t(tail + 2);
    if (next >= kKeyRingEnd) next = kKeyRing;
    if (next == m.read16(kBda + kKeyHead)) return;  // full: the key is lost
    m.write16(kBda + tail, key);
    m.write16(kBda + kKeyTail, next);
}

int Bios::keysBuffered() const {
    const Memory& m = machine_.memory();
    const int head = m.read16(kBda + kKeyHead), tail = m.read16(kBda + kKeyTail);
    return ((tail - head + (kKeyRingEnd - kKeyRing)) % (kKeyRingEnd - kKeyRing)) / 2;
}

uint16_t Bios::keyAt(int index) const {
    const Memory& m = machine_.memory();
    int at = m.read16(kBda + kKeyHead) + 2 * index;
    if (at >= kKeyRingEnd) at -= kKeyRingEnd - kKeyRing;
    return m.read16(kBda + uint32_t(at));
}

}  // namespace pc
