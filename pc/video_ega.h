// The IBM Enhanced Graphics Adapter with 256 KB, on the display its switch
// setting names.
//
// Models: the timing from the CRT controller: a character of 8 dots (16 with
// the halved dot clock) at 14.318 MHz (200-line modes) or 16.257 MHz
// (350-line); horizontal total R0+2 characters; vertical total VT+2 lines
// (VT = R6 with bit 8 from R7 bit 0), vertical display end +1 (R12h, R7 bit
// 1), retrace start R10h (R7 bit 2) for (R11h - R10h) mod 16 lines. The
// switch setting (CL of INT 10h AH=12h): 9 and 11 mean the Enhanced Color
// Display in its 350-line mode (mode 03h 640x350 with the 8x14 font); 6, 7,
// 8 and 10 a 200-line display (640x200, 8x8 font); any other setting (0-3:
// the EGA beside an MDA, 4-5: on a mono display beside a CGA) is treated as
// a 200-line colour display at 3D4h too. The
// monitor decodes the palette's 6 bits at 350 lines (negative vertical
// sync) and reads bit 4 as intensity at 200 lines.
// Leaves out: the second adapter that settings 0-5, 10 and 11 name beside
// the EGA, the mono display's 3B4h decoding and MDA timing (settings 10 and
// 11, the EGA on a mono display beside a CGA, keep the colour timing their
// line count names; the host's --ega-switch refuses them), the feature
// connector (CH = 0).
// Facts: IBM EGA Technical Reference (mode tables, switch settings) and
// RBIL INT 10h AH=12h. Of the two readings of the vertical total
// (VT+1 or VT+2 lines) ours is VT+2: the 200-line mode's 104h then gives
// 262 lines, the frame of the Color Display the EGA drives there (the CGA's
// 59.92 Hz), and the VGA, which keeps the EGA's registers, documents VT+2;
// 350 lines give 366 lines of 744 dots, 59.70 Hz.
#pragma once

#include "pc/video_egavga.h"

namespace pc {

class EgaAdapter final : public EgaVgaAdapter {
public:
    EgaAdapter(Machine& machine, int switchSetting);

    AdapterKind kind() const override { return AdapterKind::Ega; }
    std::span<const uint16_t> ports() const override;

private:
    RasterTiming rasterTiming() const override;
    const EgaVgaMode* findMode(uint8_t mode) const override;
    void answerConfiguration(Regs& regs) const override;
    uint8_t switchByte() const override { return uint8_t(switches_ & 0x0F); }
    uint32_t attributeColour(unsigned c) const override;
    uint32_t overscanColour() const override;
    int pictureWidth() const override { return 640; }
    int pictureHeight() const override { return threeFiftyLines() ? 350 : 200; }

    // The Enhanced Color Display runs 350 lines when vertical sync is negative.
    bool threeFiftyLines() const { return miscOutput_ & 0x80; }
    uint32_t displayColour(uint8_t value) const;

    int switches_;
};

}  // namespace pc
