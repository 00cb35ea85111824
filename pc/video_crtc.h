// CRT controller register files: the Motorola 6845 of the CGA and the CRT
// controllers of the EGA and VGA, as an index register and data registers.
//
// Models: which bits of each register are kept (write masks), which
// registers read back and what they return, the width of the index
// register. The data sheets' register names are used for the indexes.
// Leaves out: what the registers mean (the adapters decode them), light
// pens (their registers read 0), the 6845's interlace and skew.
// Facts: MC6845 data sheet: R0-R17, R16-R17 read-only, R14-R15 the only
// other readable ones, vertical registers 7 bits, R9 5 bits, the address
// register 5 bits; an unreadable register leaves the bus floating (FFh).
// IBM EGA: 19h registers, start address and cursor location readable, 10h-11h
// read the light pen. VGA: every register readable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

// Register indexes by their data sheet names.
namespace crtc {
inline constexpr uint8_t kHorizontalTotal = 0x00, kHorizontalDisplayed = 0x01, kVerticalTotal6845 = 0x04,
                         kVerticalAdjust = 0x05, kVerticalDisplayed = 0x06, kVerticalSync6845 = 0x07,
                         kVerticalTotal = 0x06, kOverflow = 0x07, kPresetRowScan = 0x08, kMaxScanLine = 0x09,
                         kCursorStart = 0x0A, kCursorEnd = 0x0B, kStartHigh = 0x0C, kStartLow = 0x0D,
                         kCursorHigh = 0x0E, kCursorLow = 0x0F, kRetraceStart = 0x10, kRetraceEnd = 0x11,
                         kDisplayEnd = 0x12, kOffset = 0x13, kUnderline = 0x14, kModeControl = 0x17,
                         kLineCompare = 0x18;
}  // namespace crtc

struct CrtcSpec {
    uint8_t indexMask;
    std::span<const uint8_t> writeMask;  // bits each register keeps
    std::span<const uint8_t> readMask;   // bits a read of a readable register returns
    uint32_t readable;                   // bit n: register n can be read
};

const CrtcSpec& mc6845Spec();
const CrtcSpec& egaCrtcSpec();
const CrtcSpec& vgaCrtcSpec();

class CrtcRegisters {
public:
    static constexpr size_t kMaxRegisters = 32;

    explicit CrtcRegisters(const CrtcSpec& spec) : spec_(spec) {}

    uint8_t index() const { return index_; }
    void select(uint8_t value) { index_ = uint8_t(value & spec_.indexMask); }
    // The selected register keeps the bits its mask allows. False when it
    // does not exist or nothing changed.
    bool write(uint8_t value);
    // The selected register as a read of the data port returns it.
    uint8_t read() const;

    uint8_t operator[](size_t i) const { return i < kMaxRegisters ? regs_[i] : 0; }

private:
    const CrtcSpec& spec_;
    uint8_t index_ = 0;
    std::array<uint8_t, kMaxRegisters> regs_{};
};

}  // namespace pc
