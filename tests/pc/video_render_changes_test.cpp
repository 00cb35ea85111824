// A picture kept from frame to frame: drawing only the lines whose bytes
// changed gives the same pixels as drawing it all, in every kind of picture.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "pc/chargen.h"
#include "pc/video.h"
#include "pc/video_scanout.h"

namespace {

std::array<uint32_t, 16> palette() {
    std::array<uint32_t, 16> c{};
    for (uint32_t i = 0; i < 16; ++i) c[i] = i * 0x0F0E0D + 0x010203;
    return c;
}

pc::Scanout vgaBlocks() {  // 80 columns of 9-dot cells, 4-line rows: the 160x100 mode
    pc::Scanout s;
    s.kind = pc::Scanout::Kind::Text;
    s.width = 720;
    s.height = 400;
    s.lines = 400;
    s.rowHeight = 4;
    s.cellDots = 9;
    s.lineGraphics = true;
    s.font = &pc::characterSet(16);
    s.memoryMask = 0x7FFF;
    s.colours = palette();
    return s;
}

pc::Scanout wideTextWithCursor() {  // 40 columns, blinking attributes, a split cursor, rows wrapping the window
    pc::Scanout s;
    s.kind = pc::Scanout::Kind::Text;
    s.width = 640;
    s.height = 200;
    s.columns = 40;
    s.pitch = 40;
    s.dotWidth = 2;
    s.font = &pc::characterSet(8);
    s.glyphRowMask = 7;
    s.startAddress = 0x1FF0;  // 16 KiB window: row 0 runs past its end
    s.blinkEnabled = true;
    s.cursorVisible = true;
    s.cursorAddress = 0x1FF5;
    s.cursorStart = 6;
    s.cursorEnd = 1;
    s.colours = palette();
    return s;
}

pc::Scanout splitScreen() {  // a start address whose rows wrap at 64 Ki positions, and a line compare
    pc::Scanout s = vgaBlocks();
    s.rowHeight = 16;
    s.cellDots = 8;
    s.width = 640;
    s.startAddress = 0xFFE0;
    s.lineCompare = 250;
    s.presetScan = 3;
    s.lines = 380;  // border below
    s.border = 0x123456;
    return s;
}

pc::Scanout cgaFourColours() {
    pc::Scanout s;
    s.kind = pc::Scanout::Kind::Graphics2;
    s.width = 640;
    s.height = 200;
    s.columns = 40;
    s.pitch = 40;
    s.rowHeight = 2;
    s.colours = palette();
    return s;
}

pc::Scanout cgaTwoColoursShort() {
    pc::Scanout s = cgaFourColours();
    s.kind = pc::Scanout::Kind::Graphics1;
    s.pixelWidth = 1;
    s.lines = 180;
    s.border = 0x654321;
    return s;
}

pc::Scanout blank() {
    pc::Scanout s;
    s.border = 0x102030;
    return s;
}

bool sameLine(const pc::RgbFrame& a, int y, const pc::RgbFrame& b, int z) {
    const size_t w = size_t(a.width);
    return std::memcmp(&a.pixels[size_t(y) * w], &b.pixels[size_t(z) * w], w * sizeof(uint32_t)) == 0;
}

struct Case {
    const char* name;
    pc::Scanout (*make)();
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RenderChanges : public ::testing::TestWithParam<Case> {};

TEST_P(RenderChanges, DrawsWhatAWholeRenderDrawsAndFlagsEveryLineThatChanged) {
    pc::Scanout s = GetParam().make();
    std::mt19937 random(7);
    std::vector<uint8_t> memory(s.memoryMask + 1);
    for (uint8_t& b : memory) b = uint8_t(random());
    pc::RgbFrame kept, whole, before;
    pc::ScanoutMemo memo;
    std::vector<uint8_t> changed;
    for (int step = 0; step < 80; ++step) {
        bool described = step == 0;
        switch (step % 8) {
            case 0: break;  // nothing changes
            case 3: s.blinkVisible = !s.blinkVisible, described = true; break;
            case 5:  // a run of bytes, maybe across the end of the window
                for (uint32_t i = 0, at = uint32_t(random()); i < 300; ++i)
                    memory[(at + i) & s.memoryMask] = uint8_t(random());
                break;
            case 7:
                s.startAddress = uint16_t(s.startAddress + 80);
                s.colours[random() % 16] ^= 0x808080;
                described = true;
                break;
            default:
                for (int i = 0, n = int(random() % 6); i < n; ++i) memory[random() & s.memoryMask] = uint8_t(random());
                break;
        }
        before = kept;
        pc::renderScanoutChanges(s, memory, kept, memo, changed);
        pc::renderScanout(s, memory, whole);
        ASSERT_EQ(kept.width, whole.width);
        ASSERT_EQ(kept.height, whole.height);
        ASSERT_EQ(changed.size(), size_t(kept.height));
        ASSERT_TRUE(kept.pixels == whole.pixels) << "step " << step;
        for (int y = 0; y < kept.height; ++y) {
            const bool drawn = changed[size_t(y)];
            ASSERT_TRUE(drawn || (!described && sameLine(kept, y, before, y))) << "step " << step << " line " << y;
            ASSERT_TRUE(!kept.sameAsAbove[size_t(y)] || (y > 0 && sameLine(kept, y, kept, y - 1))) << "line " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenderChanges,
                         ::testing::Values(Case{"VgaBlocks", vgaBlocks}, Case{"WideTextWithCursor", wideTextWithCursor},
                                           Case{"SplitScreen", splitScreen}, Case{"CgaFourColours", cgaFourColours},
                                           Case{"CgaTwoColoursShort", cgaTwoColoursShort}, Case{"Blank", blank}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(RenderChanges, OnlyTheRowsWhoseBytesChangedAreDrawnAgain) {
    const pc::Scanout s = vgaBlocks();
    std::vector<uint8_t> memory(s.memoryMask + 1, 0);
    pc::RgbFrame kept;
    pc::ScanoutMemo memo;
    std::vector<uint8_t> changed;
    pc::renderScanoutChanges(s, memory, kept, memo, changed);
    memory[2 * 80 * 10 + 7] = 0x1F;  // an attribute in row 10
    pc::renderScanoutChanges(s, memory, kept, memo, changed);
    for (int y = 0; y < 400; ++y) EXPECT_EQ(changed[size_t(y)], y / 4 == 10) << y;
    pc::renderScanoutChanges(s, memory, kept, memo, changed);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 0) << "nothing changed";
    // A memo filled for another picture size starts again.
    pc::RgbFrame other;
    pc::renderScanoutChanges(s, memory, other, memo, changed);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 400);
}

}  // namespace
