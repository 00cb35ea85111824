// The EGA and VGA attribute controller: the palette and the attribute mode.
//
// Models: one port (3C0h) for index and data writes, alternating by a
// flip-flop that a read of the input status register (3DAh) sets to "index
// next"; the index register's bit 5 (palette address source: 0 lets the CPU
// load the palette and blanks the picture); the 16 palette registers, mode
// control (10h), overscan (11h), colour plane enable (12h), horizontal pel
// panning (13h) and, on the VGA, colour select (14h); reads of the selected
// register at 3C1h, which leave the flip-flop alone, and of the index at
// 3C0h (VGA).
// Leaves out: pel panning's effect and the video status multiplexer.
// Facts: FreeVGA's attribute controller pages and VGADOC vga.txt: the
// flip-flop alternates index and data writes, a read of 3DAh forces "index
// next", 3C1h reads (VGA) leave it; index bit 5 clear blanks the picture.
// The EGA's attribute registers are write-only: IBM's card drives no data
// onto the bus for a read of 3C0h or 3C1h, which reads FFh, and it decodes
// 3C1h as 3C0h for writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

namespace attribute {
inline constexpr uint8_t kModeControl = 0x10, kOverscan = 0x11, kPlaneEnable = 0x12, kPanning = 0x13,
                         kColourSelect = 0x14;
inline constexpr uint8_t kPaletteSource = 0x20;  // index register bit 5
// Mode control bits.
inline constexpr uint8_t kGraphics = 0x01, kLineGraphics = 0x04, kBlink = 0x08, kPaletteBits54 = 0x80;
}  // namespace attribute

class AttributeController {
public:
    explicit AttributeController(bool vga) : count_(vga ? 0x15 : 0x14), vga_(vga) {}

    // A read of the input status register: the next 3C0h write is an index.
    void resetFlipFlop() { dataNext_ = false; }
    void write(uint8_t value);
    uint8_t readIndex() const { return vga_ ? index_ : 0xFF; }
    // 3C1h: the selected register on the VGA, the floating bus (FFh) on the EGA.
    uint8_t readData() const;

    uint8_t reg(uint8_t i) const { return i < count_ ? regs_[i] : 0; }
    // False while the CPU owns the palette (index bit 5 clear): the picture is blanked.
    bool paletteSourceOn() const { return index_ & attribute::kPaletteSource; }

private:
    std::array<uint8_t, 0x15> regs_{};
    uint8_t index_ = attribute::kPaletteSource;
    bool dataNext_ = false;
    uint8_t count_;
    bool vga_;
};

}  // namespace pc
