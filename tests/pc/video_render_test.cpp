// What the monitor shows: the picture each adapter renders from video
// memory and its registers. Colours are the RGB values of the CGA palette
// (the 5153 display's: 00h, AAh, 55h and FFh levels, brown AA5500h), sizes and
// row heights the adapters' documented ones.
#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"
#include "tests/support/video_modes.h"

using namespace testing_support;

namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kGreen = 0x00AA00, kCyan = 0x00AAAA, kRed = 0xAA0000,
                   kMagenta = 0xAA00AA, kBrown = 0xAA5500, kLightGrey = 0xAAAAAA, kLightBlue = 0x5555FF,
                   kLightGreen = 0x55FF55, kLightCyan = 0x55FFFF, kLightRed = 0xFF5555, kLightMagenta = 0xFF55FF,
                   kYellow = 0xFFFF55, kWhite = 0xFFFFFF;

void poke(uint32_t offset, uint8_t value) { pc::pokeb(pc::FarPtr{pc::kVideoSegment, uint16_t(offset)}, value); }

// Lets the next retrace come and renders the frame it took.
pc::RgbFrame nextFrame(pc::Machine& m) {
    m.advanceTo(m.scheduler().scheduledTime(pc::EventId::Retrace));
    pc::RgbFrame frame;
    m.video().render(frame);
    return frame;
}

uint32_t at(const pc::RgbFrame& f, int x, int y) { return f.pixels[size_t(y) * size_t(f.width) + size_t(x)]; }

struct Display {
    const char* name;
    pc::AdapterKind adapter;
    int egaSwitch;
    int width, height;      // the picture
    int cellWidth;          // text cell in pixels
    int rowLines160;        // scan lines of a 160x100 row
    int blinkToggleFrames;  // frames between blink phase changes
};
void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }
std::string nameOf(const ::testing::TestParamInfo<Display>& p) { return p.param.name; }

pc::Machine machineFor(const Display& d) {
    pc::MachineConfig c;
    c.adapter = d.adapter;
    c.egaSwitch = d.egaSwitch;
    return pc::Machine(c);
}

const Display kCga{"Cga", pc::AdapterKind::Cga, 9, 640, 200, 8, 2, 16};
const Display kEga350{"Ega350", pc::AdapterKind::Ega, 9, 640, 350, 8, 3, 32};
const Display kEga200{"Ega200", pc::AdapterKind::Ega, 8, 640, 200, 8, 2, 32};
const Display kVga{"Vga", pc::AdapterKind::Vga, 9, 720, 400, 9, 4, 32};

// Expects the pixels [x, x + n) of line y to be one colour.
void expectRun(const pc::RgbFrame& f, int x, int n, int y, uint32_t colour) {
    for (int i = x; i < x + n; ++i) ASSERT_EQ(at(f, i, y), colour) << "x " << i << ", line " << y;
}

class Video160x100Mode : public ::testing::TestWithParam<Display> {};

TEST_P(Video160x100Mode, ShowsEachAttributeAsTwoPixelsOnEveryLineOfItsRow) {
    const Display& d = GetParam();
    pc::Machine m = machineFor(d);
    const int row = d.rowLines160, cell = d.cellWidth, right = cell - 4;
    runProgram(m, [&] {
        set160x100(m);
        poke(1, 0x1E);               // row 0, cell 0: blue, yellow
        poke(3, 0x9E);               // cell 1: bit 7 brightens the background
        poke(99 * 160 + 159, 0x4C);  // row 99, cell 79: red, light red
        for (int frame = 0; frame < 2 * d.blinkToggleFrames; frame += d.blinkToggleFrames / 2) {
            const pc::RgbFrame f = nextFrame(m);
            ASSERT_EQ(f.width, d.width);
            ASSERT_EQ(f.height, d.height);
            for (int y = 0; y < row; ++y) {
                expectRun(f, 0, 4, y, kBlue);
                expectRun(f, 4, right, y, kYellow);  // the VGA's ninth dot repeats DEh's eighth
                expectRun(f, cell, 4, y, kLightBlue);
                expectRun(f, cell + 4, right, y, kYellow);
                expectRun(f, 79 * cell, 4, 99 * row + y, kRed);
                expectRun(f, 79 * cell + 4, right, 99 * row + y, kLightRed);
            }
            expectRun(f, 0, d.width, row, kBlack);  // row 1
            for (int k = 0; k < d.blinkToggleFrames / 2; ++k) nextFrame(m);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Adapters, Video160x100Mode, ::testing::Values(kCga, kEga350, kEga200, kVga), nameOf);

// With 3-line rows the 350-line display runs out of rows at line 300 and
// goes on showing rows 100-116 from the bytes after the frame buffer.
TEST(Video160x100Mode, A350LineDisplayShowsRows100To116BelowTheFrameBuffer) {
    pc::Machine m = machineFor(kEga350);
    runProgram(m, [&] {
        set160x100(m);
        poke(16000, 0xDE);
        poke(16001, 0x2A);  // row 100, cell 0
        poke(18560, 0xDE);
        poke(18561, 0x5D);  // row 116, cell 0: its first two lines are the last two of the picture
        const pc::RgbFrame f = nextFrame(m);
        for (int y : {300, 301, 302}) {
            expectRun(f, 0, 4, y, kGreen);
            expectRun(f, 4, 4, y, kLightGreen);
        }
        for (int y : {348, 349}) {
            expectRun(f, 0, 4, y, kMagenta);
            expectRun(f, 4, 4, y, kLightMagenta);
        }
        expectRun(f, 0, 640, 303, kBlack);  // row 101: grey spaces from the mode set
    });
}

// Register values the demo does not use show on screen as the hardware would.
TEST(VideoWrongRegisters, ShowOnTheCgaScreen) {
    pc::Machine m = machineFor(kCga);
    runProgram(m, [&] {
        set160x100(m);
        poke(1, 0x1E);
        pc::outp(0x3D4, 0x09);  // 4-line rows
        pc::outp(0x3D5, 0x03);
        pc::RgbFrame f = nextFrame(m);
        for (int y = 0; y < 4; ++y) expectRun(f, 4, 4, y, kYellow);
        expectRun(f, 0, 640, 4, kBlack);
        pc::outp(0x3D8, 0x29);  // blink on: bit 7 of 9Eh blinks instead of brightening
        poke(1, 0x9E);
        f = nextFrame(m);
        expectRun(f, 0, 4, 0, kBlue);
        pc::outp(0x3D8, 0x01);  // video off
        f = nextFrame(m);
        expectRun(f, 0, 640, 0, kBlack);
        expectRun(f, 0, 640, 199, kBlack);
    });
}

// The CGA's character ROM has eight rows a glyph and sees only the low three
// bits of the row scan counter, so rows made taller than eight lines repeat
// the glyph: an upper half block in 16-line rows is two of them.
TEST(VideoWrongRegisters, TallRowsOnTheCgaRepeatTheEightLineCharacterRom) {
    pc::Machine m = machineFor(kCga);
    runProgram(m, [&] {
        poke(2, 0xDF);  // cell 1, away from the cursor: an upper half block
        poke(3, 0x0F);  // white on black
        pc::outp(0x3D4, 0x09);
        pc::outp(0x3D5, 0x0F);  // 16-line rows
        const pc::RgbFrame f = nextFrame(m);
        for (int y = 0; y < 16; ++y) expectRun(f, 8, 8, y, y % 8 < 4 ? kWhite : kBlack);
    });
}

TEST(VideoWrongRegisters, ModeAndColourSelectPortsDoNothingOnEgaAndVga) {
    for (const Display& d : {kEga350, kVga}) {
        pc::Machine m = machineFor(d);
        runProgram(m, [&] {
            set160x100(m);
            poke(1, 0x1E);
            pc::outp(0x3D8, 0x01);  // a CGA's "video off"
            pc::outp(0x3D9, 0x0F);
            EXPECT_EQ(pc::inp(0x3D8), 0xFF);
            const pc::RgbFrame f = nextFrame(m);
            expectRun(f, 0, 4, 0, kBlue);
            expectRun(f, 4, 4, 0, kYellow);
        });
    }
}

// Blink on, as every mode set leaves it: bit 7 cells show their foreground
// in one phase and only their background in the other, all in unison.
class VideoBlink : public ::testing::TestWithParam<Display> {};

TEST_P(VideoBlink, ShowsBlinkingCellsInAlternatePhases) {
    const Display& d = GetParam();
    pc::Machine m = machineFor(d);
    runProgram(m, [&] {
        for (uint32_t cell = 0; cell < 4; ++cell) poke(cell * 2, 0xDB);  // full blocks
        poke(1, 0x9E);                                                   // blinking yellow on blue
        poke(3, 0x1E);                                                   // steady yellow on blue
        poke(5, 0xCA);                                                   // blinking light green on red
        std::vector<bool> shown;
        for (int frame = 0; frame < 4 * d.blinkToggleFrames; ++frame) {
            const pc::RgbFrame f = nextFrame(m);
            const uint32_t blinking = at(f, 0, 2), other = at(f, 2 * d.cellWidth, 2);
            ASSERT_TRUE(blinking == kYellow || blinking == kBlue) << frame;
            ASSERT_EQ(other, blinking == kYellow ? kLightGreen : kRed) << "not in unison, frame " << frame;
            ASSERT_EQ(at(f, d.cellWidth, 2), kYellow);
            shown.push_back(blinking == kYellow);
        }
        std::vector<size_t> changes;
        for (size_t i = 1; i < shown.size(); ++i)
            if (shown[i] != shown[i - 1]) changes.push_back(i);
        ASSERT_GE(changes.size(), 3u);
        for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], size_t(d.blinkToggleFrames));
    });
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoBlink, ::testing::Values(kCga, kEga350, kEga200, kVga), nameOf);

// Mode 04h from the BIOS: 320x200 pixels, each two pixels of the picture
// wide, in the palette the BIOS selects and then the ones a program selects.
class VideoMode04h : public ::testing::TestWithParam<Display> {};

TEST_P(VideoMode04h, ShowsItsPalette) {
    const Display& d = GetParam();
    pc::Machine m = machineFor(d);
    const int lineOfRow1 = d.adapter == pc::AdapterKind::Vga ? 2 : 1;  // the VGA scans each line twice
    runProgram(m, [&] {
        setBiosMode(0x04);
        poke(0x0000, 0x1B);  // row 0: pixels 0, 1, 2, 3
        poke(0x2000, 0xE4);  // row 1: pixels 3, 2, 1, 0
        const auto expectPalette = [&](uint32_t c1, uint32_t c2, uint32_t c3) {
            const pc::RgbFrame f = nextFrame(m);
            ASSERT_EQ(f.width, 640);
            ASSERT_EQ(f.height, d.adapter == pc::AdapterKind::Vga ? 400 : 200);
            const uint32_t colours[4] = {kBlack, c1, c2, c3};
            for (int p = 0; p < 4; ++p) {
                expectRun(f, 2 * p, 2, 0, colours[p]);
                expectRun(f, 2 * p, 2, lineOfRow1, colours[3 - p]);
            }
        };
        expectPalette(kLightCyan, kLightMagenta, kWhite);  // the BIOS's choice, colour select 30h
        setMode04hPalette(m, 0, false);
        expectPalette(kGreen, kRed, kBrown);
        setMode04hPalette(m, 1, false);
        expectPalette(kCyan, kMagenta, kLightGrey);
    });
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoMode04h, ::testing::Values(kCga, kEga350, kVga), nameOf);

// The VGA's 9-dot cells: codes C0h-DFh repeat their eighth dot in the ninth
// when line graphics are on; other codes show the background there.
TEST(VideoNinthDot, RepeatsTheEighthForLineGraphicsCodesOnly) {
    pc::Machine m = machineFor(kVga);
    runProgram(m, [&] {
        pc::outp(0x3D4, 0x0A);  // cursor off
        pc::outp(0x3D5, 0x20);
        const uint8_t codes[] = {0xDB, 0xC4, 0xB2, 0xB3};
        for (uint32_t c = 0; c < 4; ++c) {
            poke(c * 2, codes[c]);
            poke(c * 2 + 1, 0x1E);
        }
        pc::RgbFrame f = nextFrame(m);
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(at(f, 8, y), kYellow) << y;              // DBh
            EXPECT_EQ(at(f, 9 + 8, y), at(f, 9 + 7, y)) << y;  // C4h
            EXPECT_EQ(at(f, 18 + 8, y), kBlue) << y;           // B2h
            EXPECT_EQ(at(f, 27 + 8, y), kBlue) << y;           // B3h
        }
        pc::inp(0x3DA);
        pc::outp(0x3C0, 0x10);
        pc::outp(0x3C0, 0x08);  // attribute mode: line graphics off
        pc::outp(0x3C0, 0x20);
        f = nextFrame(m);
        for (int y = 0; y < 16; ++y) EXPECT_EQ(at(f, 8, y), kBlue) << y;
    });
}

}  // namespace
