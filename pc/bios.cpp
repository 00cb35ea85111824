#include "pc/bios.h"

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/time_of_day.h"

namespace pc {

using namespace bda;

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;  // before a grey key's scan code
constexpr uint8_t kBreakBit = 0x80;        // a key's release: its make code + 80h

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
    m.write16(kBase + kEquipment, uint16_t(kEquipmentDiskette | (cga ? kEquipmentColour80x25 : 0)));
    m.write16(kBase + kMemoryKb, uint16_t(machine_.config().conventionalKb));
    m.write16(kBase + kKeyHead, kKeyRing);
    m.write16(kBase + kKeyTail, kKeyRing);
    m.write16(kBase + kKeyRingStart, kKeyRing);
    m.write16(kBase + kKeyRingLimit, kKeyRingEnd);
    const uint32_t ticks = time_of_day::nearestTick(machine_.config().startHundredths);
    m.write16(kBase + kTicks, uint16_t(ticks));
    m.write16(kBase + kTicks + 2, uint16_t(ticks >> 16));
}

uint32_t Bios::tickCount() const {
    const Memory& m = machine_.memory();
    return uint32_t(m.read16(kBase + kTicks)) | (uint32_t(m.read16(kBase + kTicks + 2)) << 16);
}

void Bios::timerInterrupt() {
    Memory& m = machine_.memory();
    machine_.setInterruptFlag(true);
    uint32_t ticks = tickCount() + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        m.write8(kBase + kMidnight, 1);
    }
    m.write16(kBase + kTicks, uint16_t(ticks));
    m.write16(kBase + kTicks + 2, uint16_t(ticks >> 16));
    if (const uint8_t motor = m.read8(kBase + kMotorCount)) m.write8(kBase + kMotorCount, uint8_t(motor - 1));
    Regs none;
    machine_.cpu().softwareInterrupt(0x1C, none);
    machine_.setInterruptFlag(false);
    machine_.out(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::keyboardInterrupt() {
    Memory& m = machine_.memory();
    const uint8_t code = machine_.in(KeyboardController::kDataPort);
    if (code == kExtendedPrefix) {
        extendedPrefix_ = true;
        machine_.out(Pic::kCommandPort, Pic::kNonSpecificEoi);
        return;
    }
    const bool extended = extendedPrefix_;
    extendedPrefix_ = false;
    const bool release = code & kBreakBit;
    const uint8_t scan = code & uint8_t(~kBreakBit);
    uint8_t flags = m.read8(kBase + kShiftFlags);
    uint8_t flags2 = m.read8(kBase + kShiftFlags2);
    auto hold = [&](uint8_t bit) { flags = release ? uint8_t(flags & ~bit) : uint8_t(flags | bit); };
    auto toggle = [&](uint8_t bit) {  // 0018h marks the key as held in the toggle's own bit
        if (release) {
            flags2 &= uint8_t(~bit);
        } else if (!(flags2 & bit)) {  // typematic repeats do not toggle again
            flags ^= bit;
            flags2 |= bit;
        }
    };
    switch (scan) {
        // clang-format off
        case 0x2A: if (!extended) hold(kLeftShift); break;  // E0 2A is a fake shift around grey keys
        case 0x36: if (!extended) hold(kRightShift); break;
        // clang-format on
        case 0x1D: hold(kCtrl); break;
        case 0x38: hold(kAlt); break;
        case 0x46: toggle(kScrollLockOn); break;
        case 0x45: toggle(kNumLockOn); break;
        case 0x3A: toggle(kCapsLockOn); break;
        case 0x52: toggle(kInsertOn); [[fallthrough]];  // Insert toggles and is a key
        default:
            if (!release) {
                char c = 0;
                if (scan < sizeof kPlain - 1 && !extended) {
                    const bool shift = flags & (kLeftShift | kRightShift);
                    c = shift ? kShifted[scan] : kPlain[scan];
                    if ((flags & kCapsLockOn) && c >= 'a' && c <= 'z') c = char(c - 32);
                    else if ((flags & kCapsLockOn) && c >= 'A' && c <= 'Z') c = char(c + 32);
                    if ((flags & kCtrl) && c >= 'a' && c <= 'z') c = char(c - 96);
                    if ((flags & kCtrl) && c >= 'A' && c <= 'Z') c = char(c - 64);
                }
                if (scan != 0) storeKey(uint16_t((scan << 8) | uint8_t(c)));
            }
            break;
    }
    m.write8(kBase + kShiftFlags, flags);
    m.write8(kBase + kShiftFlags2, flags2);
    machine_.out(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::storeKey(uint16_t key) {
    Memory& m = machine_.memory();
    const uint16_t tail = m.read16(kBase + kKeyTail);
    uint16_t next = uint16_t(tail + 2);
    if (next >= kKeyRingEnd) next = kKeyRing;
    if (next == m.read16(kBase + kKeyHead)) return;  // full: the key is lost
    m.write16(kBase + tail, key);
    m.write16(kBase + kKeyTail, next);
}

int Bios::keysBuffered() const {
    const Memory& m = machine_.memory();
    const int head = m.read16(kBase + kKeyHead), tail = m.read16(kBase + kKeyTail);
    return ((tail - head + (kKeyRingEnd - kKeyRing)) % (kKeyRingEnd - kKeyRing)) / 2;
}

uint16_t Bios::keyAt(int index) const {
    const Memory& m = machine_.memory();
    int at = m.read16(kBase + kKeyHead) + 2 * index;
    if (at >= kKeyRingEnd) at -= kKeyRingEnd - kKeyRing;
    return m.read16(kBase + uint32_t(at));
}

}  // namespace pc
