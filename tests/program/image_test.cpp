// ".cga" pictures: the size rule, the three blitters, the TGA writer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "src/file.h"
#include "src/image.h"
#include "src/mem.h"
#include "tests/support/frame_buffer.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

std::vector<uint8_t> cgaFile(uint16_t width, uint16_t height, uint8_t flags, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f(5 + data.size());
    f[0] = uint8_t(width);
    f[1] = uint8_t(width >> 8);
    f[2] = uint8_t(height);
    f[3] = uint8_t(height >> 8);
    f[4] = flags;
    std::copy(data.begin(), data.end(), f.begin() + 5);
    return f;
}

std::vector<uint8_t> pattern(size_t n, unsigned mul = 7) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * mul + i / 251);
    return v;
}

// Runs `body` with the memory tracker up and "data" mounted.
void withProgram(const DataFolder& folder, const std::function<void()>& body) {
    pc::Machine m(folder.config());
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        body();
    });
}

struct SizeCase {
    uint8_t flags;
    uint16_t width, height;
    uint32_t bytes;
};

TEST(ImageLoad, SizeRuleByFlagsAndWrappedArea) {
    const SizeCase cases[] = {
        {0x01, 320, 200, 16384},                           // whole CGA memory, whatever the size
        {0x01, 2, 2, 16384},     {0x04, 160, 100, 16000},  // one byte per pixel
        {0x08, 160, 100, 16000}, {0x00, 320, 200, 16000},  // four pixels per byte
        {0x02, 320, 200, 16000},                           // bit 1 changes nothing
        {0xF0, 7, 3, 5},                                   // neither do bits 4-7; 21 / 4 rounds down
        {0x08, 320, 256, 16384},                           // 81920 mod 65536
        {0x00, 512, 130, 256},                             // 66560 mod 65536 = 1024, then / 4
        {0x0C, 256, 256, 0},                               // exactly 65536 wraps to nothing
        {0x08, 65535, 1, 65526},                           // the record and its data share one 64 KiB block
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " " << c.width << "x" << c.height);
        DataFolder folder;
        const auto data = pattern(c.bytes + 40);  // bytes beyond n are not read
        folder.write("p.cga", cgaFile(c.width, c.height, c.flags, data));
        withProgram(folder, [&] {
            const pc::FarPtr p = image_load("p.cga");
            ASSERT_FALSE(p.isNull());
            EXPECT_EQ(p.offset, 0);
            const Image& img = pc::record<Image>(p);
            EXPECT_EQ(uint16_t(img.width), c.width);
            EXPECT_EQ(uint16_t(img.height), c.height);
            EXPECT_EQ(uint8_t(img.flags), c.flags);
            EXPECT_EQ(pc::FarPtr(img.data), p + 9) << "data follow the record";
            EXPECT_EQ(image_dataSize(p), c.bytes);
            EXPECT_EQ(mem_stats.count, 1);
            EXPECT_EQ(mem_stats.bytes, int32_t(9 + c.bytes)) << "one block, record and data";
            if (c.bytes > 0) {
                const auto got = pc::bytes(img.data, c.bytes);
                EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
            }
            image_destroy(p);
            EXPECT_EQ(mem_stats.count, 0);
        });
    }
}

TEST(ImageLoad, MissingFileGivesNullAndAllocatesNothing) {
    DataFolder folder;
    withProgram(folder, [] {
        const pc::FarPtr p = image_load("missing.cga");
        EXPECT_TRUE(p.isNull());
        EXPECT_EQ(mem_stats.count, 0);
        EXPECT_EQ(image_dataSize(p), 0u);
        image_destroy(p);
        markFrameBuffer();
        image_draw(p, kFrameBuffer, 0, 0);
        image_drawRaw(p, kFrameBuffer, 0, 0);
        image_drawRawCol(p, kFrameBuffer, 0, 0, 0x0F);
        auto s = pc::bytes(kFrameBuffer, 16000);
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0x3A || b == 0xC5; }));
    });
}

TEST(ImageLoad, AShortFileStillGetsTheBlockItsHeaderAsksFor) {
    DataFolder folder;
    folder.write("empty.cga", {});
    const auto top = pattern(8000, 5);  // rows 0-49 of a 160 x 100 picture
    folder.write("half.cga", cgaFile(160, 100, 0x08, top));
    withProgram(folder, [&] {
        const pc::FarPtr empty = image_load("empty.cga");
        ASSERT_FALSE(empty.isNull()) << "a file that opens is a picture";
        EXPECT_EQ(uint16_t(pc::record<Image>(empty).width), 0);
        EXPECT_EQ(uint16_t(pc::record<Image>(empty).height), 0);
        EXPECT_EQ(mem_stats.bytes, 9) << "the record alone";

        const pc::FarPtr p = image_load("half.cga");
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(mem_stats.bytes, 9 + 9 + 16000);
        const auto data = pc::bytes(pc::record<Image>(p).data, 16000);
        EXPECT_TRUE(std::equal(top.begin(), top.end(), data.begin()));
        // The picture is drawn from its whole block, the part the file lacks included.
        markFrameBuffer();
        image_drawRaw(p, kFrameBuffer, 0, 0);
        const auto screen = frameBufferBytes();
        for (size_t i = 0; i < 16000; i += 2) {
            ASSERT_EQ(screen[i], 0xC5) << i;
            ASSERT_EQ(screen[i + 1], uint8_t(data[i] << 4 | data[i + 1])) << i;
        }
        image_destroy(p);
        image_destroy(empty);
        EXPECT_EQ(mem_stats.count, 0);
    });
}

TEST(ImageDraw, RawColWithAllBitsEqualsRawForEveryPixelPair) {
    // 32 x 16 pixels: every (left, right) pair of the 16 colours once.
    std::vector<uint8_t> data;
    for (int left = 0; left < 16; ++left)
        for (int right = 0; right < 16; ++right) {
            data.push_back(uint8_t(left));
            data.push_back(uint8_t(right));
        }
    DataFolder folder;
    folder.write("p.cga", cgaFile(32, 16, 0x08, data));
    withProgram(folder, [] {
        const pc::FarPtr p = image_load("p.cga");
        markFrameBuffer();
        image_drawRaw(p, kFrameBuffer, 10, 20);
        const auto raw = frameBufferBytes();
        markFrameBuffer();
        image_drawRawCol(p, kFrameBuffer, 10, 20, 0x0F);
        EXPECT_EQ(frameBufferBytes(), raw);
        for (int left = 0; left < 16; ++left)
            for (int right = 0; right < 16; ++right) {
                const int pair = left * 16 + right;
                const size_t at = size_t(20 + pair / 16) * 160 + 10 + 2 * (pair % 16) + 1;
                ASSERT_EQ(raw[at], uint8_t(left << 4 | right));
            }
    });
}

TEST(ImageDraw, RawColMasksBothPixelsAndRawLeavesTheRightUnmasked) {
    DataFolder folder;
    folder.write("p.cga", cgaFile(4, 1, 0x08, {0x0F, 0x0F, 0x0A, 0x13}));
    withProgram(folder, [] {
        const pc::FarPtr p = image_load("p.cga");
        const auto attributes = [] { return std::pair(pc::peekb(kFrameBuffer + 1), pc::peekb(kFrameBuffer + 3)); };
        const struct {
            uint8_t colour;
            uint8_t first, second;
        } ramp[] = {
            {0x00, 0x00, 0x00}, {0x01, 0x11, 0x01}, {0x08, 0x88, 0x80}, {0x09, 0x99, 0x81},
            {0x03, 0x33, 0x23}, {0x07, 0x77, 0x23}, {0x0B, 0xBB, 0xA3}, {0x0F, 0xFF, 0xA3},
        };
        for (const auto& r : ramp) {
            image_drawRawCol(p, kFrameBuffer, 0, 0, r.colour);
            EXPECT_EQ(attributes(), std::pair(r.first, r.second)) << "colour " << int(r.colour);
        }
        image_drawRaw(p, kFrameBuffer, 0, 0);
        EXPECT_EQ(pc::peekb(kFrameBuffer + 3), 0xB3) << "a right value above 15 reaches the left nibble";
    });
}

TEST(ImageDraw, RawDrawingWritesAttributeBytesOnly) {
    DataFolder folder;
    folder.write("row.cga", cgaFile(160, 1, 0x08, pattern(160, 3)));
    folder.write("box.cga", cgaFile(6, 3, 0x04, pattern(18, 5)));
    withProgram(folder, [] {
        const pc::FarPtr row = image_load("row.cga");
        const pc::FarPtr box = image_load("box.cga");
        markFrameBuffer();
        const auto before = frameBufferBytes();
        image_drawRawCol(row, kFrameBuffer, 0, 0, 0x0F);
        image_drawRaw(box, kFrameBuffer, 2, 40);
        const auto after = frameBufferBytes();
        std::vector<size_t> changed;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) changed.push_back(i);
        std::vector<size_t> expected;
        for (size_t i = 1; i < 160; i += 2) expected.push_back(i);
        for (size_t r = 0; r < 3; ++r)
            for (size_t i = 0; i < 3; ++i) expected.push_back((40 + r) * 160 + 3 + 2 * i);
        // Pattern bytes equal to the mark stay unchanged; every written byte is odd.
        for (size_t i : changed) EXPECT_TRUE(std::find(expected.begin(), expected.end(), i) != expected.end()) << i;
        EXPECT_EQ(after[40 * 160 + 3], uint8_t((pattern(18, 5)[0] << 4) | pattern(18, 5)[1]))
            << "x = 2 starts at the attribute byte y * 160 + 3";
        // The whole row is drawn: every attribute byte 1 to 159 holds its pixel pair.
        const auto rowPixels = pattern(160, 3);
        for (size_t j = 0; j < 80; ++j)
            ASSERT_EQ(after[2 * j + 1], uint8_t((rowPixels[2 * j] & 15) << 4 | (rowPixels[2 * j + 1] & 15)))
                << "cell " << j;
    });
}

TEST(ImageDraw, CellCopyMovesWholeCellsRowByRow) {
    DataFolder folder;
    const std::vector<uint8_t> cells = {0xDE, 0x12, 0xDE, 0x34, 0xDE, 0x56, 0xDE, 0x78};
    folder.write("cells.cga", cgaFile(4, 2, 0x04, cells));
    withProgram(folder, [&] {
        const pc::FarPtr p = image_load("cells.cga");
        markFrameBuffer();
        auto expected = frameBufferBytes();
        std::copy(cells.begin(), cells.begin() + 4, expected.begin() + 3 * 160 + 6);
        std::copy(cells.begin() + 4, cells.end(), expected.begin() + 4 * 160 + 6);
        image_draw(p, kFrameBuffer, 6, 3);
        EXPECT_EQ(frameBufferBytes(), expected);
    });
}

TEST(ImageDraw, PicturesThatDoNotFitAreSkipped) {
    DataFolder folder;
    folder.write("w.cga", cgaFile(160, 2, 0x08, pattern(320)));
    folder.write("odd.cga", cgaFile(3, 2, 0x08, pattern(6)));
    folder.write("tall.cga", cgaFile(2, 101, 0x08, pattern(202)));
    folder.write("packed.cga", cgaFile(160, 100, 0x00, pattern(4000)));  // 4000 bytes for 16000 pixels
    withProgram(folder, [] {
        const struct {
            const char* name;
            int16_t x, y;
        } cases[] = {
            {"w.cga", 2, 0},       // past the right edge
            {"w.cga", 0, 99},      // past the bottom
            {"w.cga", 0, -1},      // above the top
            {"odd.cga", 0, 0},     // odd width
            {"odd.cga", 1, 0},     // odd column
            {"tall.cga", 0, 0},    // taller than the screen
            {"packed.cga", 0, 0},  // data shorter than the drawing would read
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << c.x << "," << c.y);
            const pc::FarPtr p = image_load(c.name);
            markFrameBuffer();
            const auto before = frameBufferBytes();
            image_draw(p, kFrameBuffer, c.x, c.y);
            image_drawRaw(p, kFrameBuffer, c.x, c.y);
            image_drawRawCol(p, kFrameBuffer, c.x, c.y, 0x0F);
            EXPECT_EQ(frameBufferBytes(), before);
            image_destroy(p);
        }
        const pc::FarPtr edge = image_load("w.cga");
        image_drawRaw(edge, kFrameBuffer, 0, 98);
        EXPECT_NE(pc::peekb(kFrameBuffer + 15999), 0x3A) << "the last two rows still fit";
    });
}

std::vector<uint8_t> readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageSaveCga, WritesAColourMappedTgaFromTheBankLayout) {
    DataFolder folder;
    std::vector<uint8_t> screen(16384, 0);
    screen[0] = 0x1B;       // row 0: pixels 0, 1, 2, 3
    screen[1] = 0xE4;       // 3, 2, 1, 0
    screen[0x2000] = 0xC0;  // row 1 comes from the odd bank
    screen[2] = 0x55;       // row 2 starts width / 4 = 2 bytes in
    std::vector<uint8_t> palette(768, 0);
    for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i * 3 + 1);
    withProgram(folder, [&] { image_saveCGA("shot0000.tga", screen.data(), 8, 3, palette.data()); });

    const auto tga = readHostFile(folder.root() / "shot0000.tga");
    ASSERT_EQ(tga.size(), 18u + 768u + 24u);
    const std::vector<uint8_t> header = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 8, 0, 3, 0, 8, 0x20};
    EXPECT_EQ(std::vector<uint8_t>(tga.begin(), tga.begin() + 18), header);
    for (int i : {0, 1, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tga[size_t(18 + 3 * i)], palette[size_t(3 * i + 2)]) << "blue first";
        EXPECT_EQ(tga[size_t(18 + 3 * i + 1)], palette[size_t(3 * i + 1)]);
        EXPECT_EQ(tga[size_t(18 + 3 * i + 2)], palette[size_t(3 * i)]);
    }
    const std::vector<uint8_t> pixels(tga.begin() + 18 + 768, tga.end());
    const std::vector<uint8_t> expected = {0, 1, 2, 3, 3, 2, 1, 0,   // row 0
                                           3, 0, 0, 0, 0, 0, 0, 0,   // row 1
                                           1, 1, 1, 1, 0, 0, 0, 0};  // row 2
    EXPECT_EQ(pixels, expected);
}

TEST(ImageSaveCga, GeometryOutsideTheScreenWritesNoFile) {
    DataFolder folder;
    const std::vector<uint8_t> screen(16384, 0xFF);
    const std::vector<uint8_t> palette(768, 0);
    withProgram(folder, [&] {
        image_saveCGA("tall.tga", screen.data(), 320, 206, palette.data());  // odd rows past 16 KiB
        image_saveCGA("ragged.tga", screen.data(), 322, 2, palette.data());  // not whole bytes
        image_saveCGA("full.tga", screen.data(), 320, 200, palette.data());
    });
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "tall.tga"));
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "ragged.tga"));
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "full.tga"), 18u + 768u + 64000u);
}

}  // namespace
