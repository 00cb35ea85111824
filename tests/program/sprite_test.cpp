// Sprites: offsets made relative to their entries, frames, OR-drawing in mode 04h.
#include <gtest/gtest.h>

#include "src/file.h"
#include "src/mem.h"
#include "src/sprite.h"
#include "src/video.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

const pc::FarPtr kScreen{pc::kVideoSegment, 0};

struct Entry {
    uint8_t width, height;
    uint16_t offset;
};

std::vector<uint8_t> spriteFile(const std::vector<Entry>& entries, uint16_t dataOffset,
                                const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> f = {uint8_t(entries.size()), uint8_t(dataOffset), uint8_t(dataOffset >> 8)};
    for (const Entry& e : entries)
        for (uint8_t b : {e.width, e.height, uint8_t(0x5A), uint8_t(e.offset), uint8_t(e.offset >> 8)}) f.push_back(b);
    f.resize(dataOffset, 0xEE);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

uint16_t entryOffset(pc::NearPtr file, int k) {
    return pc::record<Sprite>(pc::nearToFar(pc::NearPtr(file + 3 + 5 * k))).offset;
}

pc::NearPtr entryAt(pc::NearPtr file, int k) { return pc::NearPtr(file + 3 + 5 * k); }

// Pixel (x, y) of the mode-04h screen.
int pixelAt(int x, int y) {
    const uint8_t b = pc::peekb(kScreen + uint32_t((y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)));
    return (b >> (6 - 2 * (x & 3))) & 3;
}

void withSprites(const DataFolder& folder, const std::function<void()>& body) {
    pc::Machine m(folder.config());
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        video_init(VIDEO_MODE_04H);
        body();
    });
}

TEST(SpriteLoad, OffsetsBecomeDistancesFromEachEntry) {
    DataFolder folder;
    folder.write("one.spr", spriteFile({{1, 1, 0}}, 8, {3}));
    folder.write("two.spr", spriteFile({{4, 3, 0}, {2, 2, 36}}, 20, std::vector<uint8_t>(40, 1)));
    folder.write("none.spr", spriteFile({}, 0x1234, {}));
    withSprites(folder, [] {
        const pc::NearPtr one = sprite_load("one.spr");
        EXPECT_EQ(entryOffset(one, 0), 5) << "data offset 8, entry at 3";
        const pc::NearPtr two = sprite_load("two.spr");
        EXPECT_EQ(entryOffset(two, 0), 20 - 3);
        EXPECT_EQ(entryOffset(two, 1), 20 + 36 - 8);
        EXPECT_EQ(pc::peekb(pc::nearToFar(two) + 5), 0x5A) << "the spare byte is untouched";
        const pc::NearPtr none = sprite_load("none.spr");
        const auto raw = pc::bytes(pc::nearToFar(none), 3);
        EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), (std::vector<uint8_t>{0, 0x34, 0x12}));
        EXPECT_EQ(sprite_load("missing.spr"), 0);
        sprite_destroy(one);
        sprite_destroy(two);
        sprite_destroy(none);
        EXPECT_EQ(mem_stats.count, 0);
    });
}

TEST(SpriteDraw, PixelsLandInTheBankLayoutAndMixByOr) {
    DataFolder folder;
    // Only bits 1-0 of a pixel byte count.
    folder.write("dot.spr", spriteFile({{1, 1, 0}, {1, 1, 1}, {4, 1, 2}}, 18, {0xFD, 0x02, 1, 2, 3, 0}));
    withSprites(folder, [] {
        const pc::NearPtr file = sprite_load("dot.spr");
        sprite_draw(entryAt(file, 0), 0, 0, 0);
        EXPECT_EQ(pc::peekb(kScreen), 0x40);
        sprite_draw(entryAt(file, 0), 0, 5, 1);
        EXPECT_EQ(pc::peekb(kScreen + 0x2001), 0x10);
        sprite_draw(entryAt(file, 1), 0, 5, 1);
        EXPECT_EQ(pixelAt(5, 1), 3) << "2 over 1 gives 3";
        sprite_draw(entryAt(file, 2), 0, 316, 199);
        EXPECT_EQ(pc::peekb(kScreen + 0x2000 + 99 * 80 + 79), 0x6C) << "1, 2, 3, 0 in the last byte";
        sprite_draw(entryAt(file, 2), 0, 316, 199);
        EXPECT_EQ(pc::peekb(kScreen + 0x2000 + 99 * 80 + 79), 0x6C) << "value 0 leaves the screen alone";
        sprite_destroy(file);
    });
}

TEST(SpriteDraw, FramesFollowOneAnother) {
    DataFolder folder;
    std::vector<uint8_t> frames;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 12; ++i) frames.push_back(uint8_t((f + i) % 4));
    folder.write("anim.spr", spriteFile({{4, 3, 0}}, 8, frames));
    withSprites(folder, [&] {
        const pc::NearPtr file = sprite_load("anim.spr");
        sprite_draw(entryAt(file, 0), 2, 8, 10);  // frame 2 starts 24 bytes in
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(pixelAt(8 + c, 10 + r), frames[size_t(24 + r * 4 + c)]);
        sprite_destroy(file);
    });
}

TEST(SpriteDraw, SpritesOutsideTheScreenOrTheirFileAreSkipped) {
    DataFolder folder;
    // Entry 1's pixels would lie past the end of the file.
    folder.write("edge.spr", spriteFile({{2, 2, 0}, {2, 2, 4}}, 13, {1, 1, 1, 1}));
    auto cut = spriteFile({{2, 2, 0}}, 8, {1, 1, 1, 1});
    cut[0] = 3;  // claims three entries, holds one
    folder.write("cut.spr", cut);
    withSprites(folder, [] {
        const pc::NearPtr file = sprite_load("edge.spr");
        const pc::NearPtr shortFile = sprite_load("cut.spr");
        EXPECT_EQ(entryOffset(shortFile, 0), 5);
        const auto before = pc::bytes(kScreen, 16384);
        const std::vector<uint8_t> blank(before.begin(), before.end());
        sprite_draw(entryAt(file, 0), 0, 319, 0);  // one column past the right edge
        sprite_draw(entryAt(file, 0), 0, 0, 199);  // one row past the bottom
        sprite_draw(entryAt(file, 0), 1, 0, 0);    // frame 1 is past the file
        sprite_draw(entryAt(file, 1), 0, 0, 0);
        sprite_draw(entryAt(shortFile, 1), 0, 0, 0);  // an entry beyond the loaded bytes
        sprite_draw(0, 0, 0, 0);
        const auto after = pc::bytes(kScreen, 16384);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), blank.begin()));
        sprite_draw(entryAt(file, 0), 0, 318, 198);
        EXPECT_EQ(pixelAt(319, 199), 1) << "the corner still fits";
        sprite_destroy(file);
        sprite_draw(entryAt(file, 0), 0, 0, 0);
        EXPECT_EQ(pixelAt(0, 0), 0) << "a destroyed file draws nothing";
        sprite_destroy(shortFile);
    });
}

}  // namespace
