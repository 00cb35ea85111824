// The IBM Color/Graphics Monitor Adapter with an IBM Color Display (5153).
//
// Models: the Motorola 6845 at 3D4h (index) and 3D5h (data); the mode
// control register 3D8h (bit 0 80 columns, 1 graphics, 2 black and white,
// 3 video on, 4 640 dots, 5 blink) and colour select register 3D9h (bits
// 3-0 border / background, 4 bright graphics colours, 5 graphics palette);
// the status register 3DAh; the timing from the 6845's registers; 80x25 and
// 40x25 text from the 8x8 character ROM, 320x200 in 4 colours and 640x200
// in 2, in RGBI with the monitor's brown; the BIOS's mode set for 03h and 04h.
// Leaves out: the 6845 mirrors at 3D0h-3D7h, light pen, composite colour,
// snow, interlace, modes 00h-02h and 05h-06h in the BIOS.
// Facts (IBM CGA Technical Reference, the 6845 data sheet): dot clock
// 14.31818 MHz, 8 dots a character in 80-column text, 16 otherwise; line =
// (R0+1) characters; frame = (R4+1)(R9+1)+R5 lines; vertical sync 16 lines
// from the first line of row R7; mode 03h 262 lines, 59.923 Hz; blink
// toggles every 16 frames; the character ROM has 8 rows, so taller rows
// repeat them; 3D8h, 3D9h and the 6845's R0-R13 are write-only (FFh);
// status bits 4-7 are not driven (1).
#pragma once

#include "pc/video_adapter.h"
#include "pc/video_crtc.h"

namespace pc {

class CgaAdapter final : public DisplayAdapter {
public:
    explicit CgaAdapter(Machine& machine);

    AdapterKind kind() const override { return AdapterKind::Cga; }
    std::span<const uint16_t> ports() const override;
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    void int10(Regs& regs) override;

private:
    RasterTiming rasterTiming() const override;
    void describe(Scanout& out, uint64_t frame) const override;
    void setMode(uint8_t mode) override;

    CrtcRegisters crtc_;
    uint8_t modeControl_ = 0;   // 3D8h
    uint8_t colourSelect_ = 0;  // 3D9h
};

}  // namespace pc
