// The graphics modes of the device tests, set straight at the adapters'
// registers from values of their own, so that the device tests need nothing
// of the program: the 160x100 mode (80x100 cells of two pixels each, built
// on mode 03h's text cells) and mode 04h's palettes.
#pragma once

#include <gtest/gtest.h>

#include "pc/api.h"
#include "pc/machine.h"

namespace testing_support {

inline void setBiosMode(uint8_t mode) {
    pc::Regs r;
    r.ax = mode;  // AH=00h: set mode
    pc::int86(0x10, r);
}

// What turns mode 03h into 100 rows on each display: the maximum scan line
// (CRTC R9, the rows' height less one) and, on the EGA and VGA, the
// attribute mode control value of mode 03h with blink (bit 3) off, so that
// bit 7 of an attribute brightens the background instead.
struct Registers160x100 {
    uint8_t maxScanLine;
    int attributeMode;  // -1: no attribute controller (CGA)
};
inline Registers160x100 registers160x100(const pc::MachineConfig& c) {
    switch (c.adapter) {
        case pc::AdapterKind::Cga: return {0x01, -1};  // 2 of 200 lines
        case pc::AdapterKind::Ega:
            EXPECT_TRUE(c.egaSwitch == 8 || c.egaSwitch == 9) << "switch setting " << c.egaSwitch;
            return {uint8_t(c.egaSwitch == 9 ? 0x02 : 0x01), 0x00};  // 3 of 350 or 2 of 200; mode 03h has 08h
        case pc::AdapterKind::Vga: return {0x03, 0x04};              // 4 of 400; mode 03h has 0Ch
    }
    return {};
}

inline void writeCrtc(uint8_t index, uint8_t value) {
    pc::outp(0x3D4, index);
    pc::outp(0x3D5, value);
}

// Mode 03h, then the 160x100 registers, then every cell a right half block
// (DEh) in black on black, as a program of this kind leaves the screen.
inline void set160x100(pc::Machine& m) {
    const Registers160x100 r = registers160x100(m.config());
    setBiosMode(0x03);
    if (r.attributeMode < 0) {
        // The CGA: mode 03h's vertical timing in rows of two lines instead of
        // eight: 128 rows in all (R4 7Fh), 100 shown (R6 64h), sync at row
        // 112 (R7 70h), so the frame keeps its 262 lines. Video off while the
        // registers change, on again with blink off (3D8h 09h).
        pc::outp(0x3D8, 0x01);
        writeCrtc(0x04, 0x7F);
        writeCrtc(0x06, 0x64);
        writeCrtc(0x07, 0x70);
        writeCrtc(0x09, r.maxScanLine);
        pc::outp(0x3D8, 0x09);
    } else {
        pc::inp(0x3DA);  // the attribute controller's flip-flop now expects an index
        pc::outp(0x3C0, 0x10);
        pc::outp(0x3C0, uint8_t(r.attributeMode));
        pc::outp(0x3C0, 0x20);  // palette address source on: the picture shows
        writeCrtc(0x09, r.maxScanLine);
    }
    const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, 16000);
    for (size_t i = 0; i < screen.size(); i += 2) {
        screen[i] = 0xDE;
        screen[i + 1] = 0x00;
    }
}

// Mode 04h's palettes 0 (green, red, brown) and 1 (cyan, magenta, light
// grey) at high or low intensity: the CGA's colour select register, or on
// the EGA and VGA the palette registers 1-3 (INT 10h AX=1000h) set to those
// colours.
inline void setMode04hPalette(pc::Machine& m, int palette, bool intense) {
    if (m.config().adapter == pc::AdapterKind::Cga) {
        pc::outp(0x3D9, uint8_t((palette ? 0x20 : 0) | (intense ? 0x10 : 0)));
        return;
    }
    const uint8_t colours[2][3] = {{0x02, 0x04, 0x06}, {0x03, 0x05, 0x07}};
    for (uint8_t i = 1; i <= 3; ++i) {
        pc::Regs r;
        r.ax = 0x1000;
        r.bx = uint16_t(i | (uint8_t(colours[palette][i - 1] | (intense ? 0x10 : 0)) << 8));
        pc::int86(0x10, r);
    }
}

// Returns at the start of the next vertical retrace (3DAh bit 3 rising).
inline void waitForRetrace() {
    while (pc::inp(0x3DA) & 0x08) {
    }
    while (!(pc::inp(0x3DA) & 0x08)) {
    }
}

}  // namespace testing_support
