// Drawing only the changed lines into a window's framebuffer: after any
// sequence of pictures it holds what scaling the last one whole gives, and
// the bands it reports cover exactly the rows it wrote.
#include <gtest/gtest.h>

#include <random>

#include "host/images/scale.h"

using host::Rect;
using host::RowBand;

namespace {

// Lines in blocks of `block` alike, as block graphics make them, with the renderer's hints.
host::Picture blocks(int w, int h, int block, std::mt19937& random) {
    host::Picture f;
    f.width = w;
    f.height = h;
    f.pixels.resize(size_t(w) * size_t(h));
    f.sameAsAbove.assign(size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const bool copy = y % block != 0;
        f.sameAsAbove[size_t(y)] = copy;
        for (int x = 0; x < w; ++x)
            f.pixels[size_t(y) * size_t(w) + size_t(x)] =
                copy ? f.pixels[size_t(y - 1) * size_t(w) + size_t(x)] : random();
    }
    return f;
}

// Changes a few blocks of `f`; flags the lines that changed.
void changeBlocks(host::Picture& f, int block, std::mt19937& random, std::vector<uint8_t>& changed) {
    changed.assign(size_t(f.height), 0);
    for (int n = int(random() % 4); n > 0; --n) {
        const int first = int(random() % uint32_t(f.height / block)) * block, x = int(random() % uint32_t(f.width));
        const uint32_t colour = random();
        for (int y = first; y < first + block; ++y) {
            f.pixels[size_t(y) * size_t(f.width) + size_t(x)] = colour;
            changed[size_t(y)] = 1;
        }
    }
}

struct Case {
    int width, height, block;
    Rect to;
    int pitch, rows;
};

TEST(FrontendPartialDraw, ChangedLinesOnlyEndInTheWholePicture) {
    const Case cases[] = {
        {720, 400, 4, {0, 0, 1067, 800}, 1067, 800},    // the default VGA window: one or two columns a dot
        {640, 200, 2, {10, 20, 1600, 500}, 1620, 540},  // CGA, 2.5 times as wide, bars around
        {720, 400, 4, {3, 1, 300, 200}, 310, 205},      // smaller than the picture: rows skip lines
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " into " << c.to.w << "x" << c.to.h);
        host::Picture picture = blocks(c.width, c.height, c.block, random);
        std::vector<uint32_t> screen(size_t(c.pitch) * size_t(c.rows), 0xDEADBEEF), whole = screen;
        host::scaleNearest(picture, screen.data(), c.pitch, c.to);
        std::vector<uint8_t> changed;
        for (int step = 0; step < 30; ++step) {
            changeBlocks(picture, c.block, random, changed);
            std::vector<RowBand> bands;
            host::scaleNearest(picture, screen.data(), c.pitch, c.to, changed, &bands);
            host::scaleNearest(picture, whole.data(), c.pitch, c.to);
            ASSERT_TRUE(screen == whole) << "step " << step;
            // Each band is a run of rows of changed lines, and every such row is in one.
            std::vector<uint8_t> inBand(size_t(c.rows), 0);
            for (size_t i = 0; i < bands.size(); ++i) {
                ASSERT_LT(bands[i].top, bands[i].bottom);
                ASSERT_TRUE(i == 0 || bands[i - 1].bottom < bands[i].top) << "bands apart and in order";
                for (int y = bands[i].top; y < bands[i].bottom; ++y) inBand[size_t(y)] = 1;
            }
            for (int y = 0; y < c.rows; ++y) {
                const int row = y - c.to.y;
                const bool shown = row >= 0 && row < c.to.h;
                const int line = int((int64_t(row) * 2 + 1) * c.height / (int64_t(c.to.h) * 2));
                ASSERT_EQ(bool(inBand[size_t(y)]), shown && changed[size_t(line)]) << "row " << y;
            }
        }
    }
}

// The overlay's rows join the picture's: in order, each row once.
TEST(FrontendPartialDraw, BandsFromSeveralDrawsMergeWhereTheyOverlapOrTouch) {
    struct Merge {
        std::vector<RowBand> bands, expected;
    };
    const Merge merges[] = {
        {{{10, 20}, {0, 4}}, {{0, 4}, {10, 20}}},            // apart: sorted
        {{{0, 8}, {30, 40}, {6, 12}}, {{0, 12}, {30, 40}}},  // overlapping
        {{{0, 8}, {8, 16}, {20, 24}}, {{0, 16}, {20, 24}}},  // touching
        {{{0, 100}, {10, 20}, {90, 120}}, {{0, 120}}},       // inside, and reaching past
        {{}, {}},
    };
    for (Merge m : merges) {
        host::mergeBands(m.bands);
        EXPECT_EQ(m.bands, m.expected);
    }
}

TEST(FrontendPartialDraw, BandsJoinAtTheirSmallestGaps) {
    struct Join {
        std::vector<RowBand> bands;
        size_t limit;
        std::vector<RowBand> expected;
    };
    const Join joins[] = {
        {{{0, 8}, {16, 24}}, 8, {{0, 8}, {16, 24}}},                       // under the limit: as they are
        {{{0, 8}, {10, 12}, {40, 48}, {49, 50}}, 2, {{0, 12}, {40, 50}}},  // gaps 2 and 1 go, 28 stays
        {{{0, 1}, {5, 6}, {10, 11}, {15, 16}}, 2, {{0, 11}, {15, 16}}},    // equal gaps: the first ones go
        {{{0, 1}, {5, 6}, {10, 11}}, 1, {{0, 11}}},
        {{}, 4, {}},
    };
    for (Join j : joins) {
        host::joinBands(j.bands, j.limit);
        EXPECT_EQ(j.bands, j.expected) << "limit " << j.limit;
    }
}

}  // namespace
