// The bitmap font: record, glyph placement in the strip, drawing and wrapping.
#include <gtest/gtest.h>

#include "src/file.h"
#include "src/font.h"
#include "src/image.h"
#include "src/mem.h"
#include "tests/support/frame_buffer.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

constexpr int kStripWidth = 590;  // 59 glyphs, pitch 10

uint8_t stripPixel(int column, int row) { return uint8_t((column * 3 + row * 5 + column / 16) & 15); }

// The demo's font geometry with a pixel value that tells every column apart.
std::vector<uint8_t> stripFile() {
    std::vector<uint8_t> f = {uint8_t(kStripWidth), uint8_t(kStripWidth >> 8), 8, 0, 0x08};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < kStripWidth; ++c) f.push_back(stripPixel(c, r));
    return f;
}

// What a glyph from strip column `column` drawn at (x, y) leaves on the marked screen.
void expectGlyph(std::vector<uint8_t>& screen, int column, int x, int y) {
    for (int r = 0; r < 8; ++r)
        for (int j = 0; j < 4; ++j)
            screen[size_t((y + r) * 160 + x + 2 * j + 1)] =
                uint8_t(stripPixel(column + 2 * j, r) << 4 | stripPixel(column + 2 * j + 1, r));
}

class FontTest : public testing::Test {
protected:
    void SetUp() override { folder_.write("fontsmla.cga", stripFile()); }
    void run(const std::function<void(pc::NearPtr)>& body) {
        pc::Machine m(folder_.config());
        runProgram(m, [&] {
            mem_init();
            file_mountDataPath("data");
            const pc::NearPtr font = font_loadFromFile("fontsmla.cga", 8, 8, 2, 0, 58, 32);
            markFrameBuffer();
            body(font);
        });
    }
    DataFolder folder_;
};

TEST_F(FontTest, LoadKeepsTheArgumentsAndOneNearRecord) {
    run([](pc::NearPtr font) {
        ASSERT_NE(font, 0);
        const Font& f = pc::record<Font>(pc::nearToFar(font));
        EXPECT_EQ(uint16_t(f.glyphWidth), 8);
        EXPECT_EQ(uint16_t(f.glyphHeight), 8);
        EXPECT_EQ(uint16_t(f.spacing), 2);
        EXPECT_EQ(uint16_t(f.reserved0), 0);
        EXPECT_EQ(uint16_t(f.reserved1), 58);
        EXPECT_EQ(uint8_t(f.firstChar), 32);
        EXPECT_EQ(uint16_t(pc::record<Image>(f.image).width), kStripWidth);
        EXPECT_EQ(mem_stats.count, 2);
        EXPECT_EQ(mem_allocations[0].size, 16) << "the record, in near memory";
        EXPECT_EQ(mem_allocations[0].isFar, 0);
        font_destroy(font);
        EXPECT_EQ(mem_stats.count, 0) << "picture and record freed";
    });
}

TEST_F(FontTest, GlyphsComeFromTheirStripColumnsAndOverwriteWhatIsUnder) {
    run([](pc::NearPtr font) {
        auto expected = frameBufferBytes();
        font_drawChar(font, 'A', kFrameBuffer, 50, 5);  // glyph 33: columns 330-337
        expectGlyph(expected, 330, 50, 5);
        font_drawChar(font, ' ', kFrameBuffer, 0, 92);  // glyph 0, background pixels included
        expectGlyph(expected, 0, 0, 92);
        font_drawChar(font, 'Z', kFrameBuffer, 152, 0);  // the last glyph, at the last column that fits
        expectGlyph(expected, 580, 152, 0);
        EXPECT_EQ(frameBufferBytes(), expected);
        EXPECT_EQ(pc::peekb(kFrameBuffer + 851), uint8_t(stripPixel(330, 0) << 4 | stripPixel(331, 0)));
        EXPECT_EQ(pc::peekb(kFrameBuffer + 1017), uint8_t(stripPixel(336, 1) << 4 | stripPixel(337, 1)));
    });
}

TEST_F(FontTest, StringsAdvanceByThePitchAndWrapAt256) {
    run([](pc::NearPtr font) {
        auto expected = frameBufferBytes();
        font_drawString(font, "AB", kFrameBuffer, 140, 20);
        expectGlyph(expected, 330, 140, 20);
        expectGlyph(expected, 340, 150, 20);
        // At 246 the A does not fit the row and is skipped; B wraps to x = 0.
        font_drawString(font, "AB", kFrameBuffer, 246, 40);
        expectGlyph(expected, 340, 0, 40);
        EXPECT_EQ(frameBufferBytes(), expected);
    });
}

TEST_F(FontTest, CodesWithoutAGlyphAndPlacesOffScreenDrawNothing) {
    run([](pc::NearPtr font) {
        const auto before = frameBufferBytes();
        font_drawChar(font, 31, kFrameBuffer, 0, 0);     // glyph -1, before the strip
        font_drawChar(font, -96, kFrameBuffer, 0, 0);    // 0xA0 - 0x20 = glyph -128
        font_drawChar(font, '[', kFrameBuffer, 0, 0);    // glyph 59, past the strip's end
        font_drawChar(font, -128, kFrameBuffer, 0, 0);   // 0x80 - 0x20 = glyph 96
        font_drawChar(font, 'A', kFrameBuffer, 154, 0);  // past the right edge
        font_drawChar(font, 'A', kFrameBuffer, 0, 93);   // past the bottom
        font_drawChar(font, 'A', kFrameBuffer, 51, 0);   // odd column: would hit character bytes
        font_drawChar(0, 'A', kFrameBuffer, 0, 0);
        EXPECT_EQ(frameBufferBytes(), before);
    });
}

TEST(Font, AMissingPictureDrawsNothing) {
    DataFolder folder;
    pc::Machine m(folder.config());
    runProgram(m, [] {
        mem_init();
        file_mountDataPath("data");
        const pc::NearPtr font = font_loadFromFile("fontsmla.cga", 8, 8, 2, 0, 58, 32);
        EXPECT_TRUE(pc::FarPtr(pc::record<Font>(pc::nearToFar(font)).image).isNull());
        markFrameBuffer();
        const auto before = frameBufferBytes();
        font_drawString(font, "HX", kFrameBuffer, 0, 0);
        EXPECT_EQ(frameBufferBytes(), before);
        font_destroy(font);
        EXPECT_EQ(mem_stats.count, 0);
    });
}

}  // namespace
