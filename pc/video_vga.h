// The IBM Video Graphics Array with an analogue colour display.
//
// Models: the timing from the CRT controller: a character of 9 or 8 dots
// (sequencer clocking mode bit 0; twice that with bit 3, the halved dot
// clock) at 25.175 or 28.322 MHz (miscellaneous output bits 3-2);
// horizontal total R0+5 characters; vertical total VT+2 lines (R6, R7 bits 0
// and 5), display end +1 (R12h, R7 bits 1 and 6), retrace start R10h (R7
// bits 2 and 7) for (R11h - R10h) mod 16 lines; R11h bit 7 protecting R0-R7
// except the line compare's bit 8 in R7; double scanning (R9 bit 7) and line
// compare bit 9 (R9 bit 6). Mode 03h: 720x400 with 9-dot cells, where
// codes C0h-DFh repeat their eighth dot when the attribute mode's line
// graphics bit is set. Colours go from the palette registers (with the
// colour select register) through the DAC (ports 3C6h-3C9h, see
// video_dac.h). The picture is 400 lines, or 350 / 480 as the sync
// polarities say. INT 10h AX=1A00h answers a VGA with a colour display.
// Leaves out: the 256-colour and planar modes, the DAC's effect on
// anything but the 64 entries the BIOS loads for modes 03h and 04h (the
// rest stay 0).
// Facts: IBM VGA BIOS mode table (as in SeaBIOS vgasrc/stdvgamodes.c) and
// FreeVGA's CRTC pages: mode 03h 900 dots x 449 lines at 28.322 MHz =
// 70.086 Hz, vertical retrace lines 412-413.
#pragma once

#include "pc/video_dac.h"
#include "pc/video_egavga.h"

namespace pc {

class VgaAdapter final : public EgaVgaAdapter {
public:
    explicit VgaAdapter(Machine& machine);

    AdapterKind kind() const override { return AdapterKind::Vga; }
    std::span<const uint16_t> ports() const override;

private:
    RasterTiming rasterTiming() const override;
    const EgaVgaMode* findMode(uint8_t mode) const override;
    void answerConfiguration(Regs& regs) const override;
    uint8_t switchByte() const override { return 0x09; }
    void loadColours(const EgaVgaMode& mode) override;
    uint32_t attributeColour(unsigned c) const override;
    uint32_t overscanColour() const override;
    int pictureWidth() const override;
    int pictureHeight() const override;
    int cellDots() const override { return (sequencer_[1] & 0x01) ? 8 : 9; }
    void writeCrtc(uint8_t value) override;
    uint8_t readOther(uint16_t port) override;
    void writeOther(uint16_t port, uint8_t value) override;

    VgaDac dac_;
};

}  // namespace pc
