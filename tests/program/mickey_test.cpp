// The picture scroller: the row it starts the picture at in every call, the
// rows it leaves alone, the hand-over, and pictures it cannot draw.
#include <gtest/gtest.h>

#include "src/demo.h"
#include "src/keftales.h"
#include "src/mickey.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

constexpr uint8_t kStale = 0xEE;

// Cells whose attribute is the picture row.
uint8_t cell(int x, int y) { return x % 2 ? uint8_t(y) : kHalfBlock; }

// The row at which the picture starts: rows above it must hold kStale, rows
// from it on the picture's first rows, whole cells. 100 when nothing is drawn.
int pictureTop() {
    const std::span<uint8_t> screen = frameBuffer();
    int top = 0;
    while (top < 100 && screen[size_t(top) * 160] == kStale) ++top;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            if (screen[size_t(y) * 160 + size_t(x)] != (y < top ? kStale : cell(x, y - top))) return -1;
    return top;
}

TEST(Mickey, RisesHoldsSinksAndHandsOverInCall352) {
    DataFolder folder;
    folder.write("mickey.cga", cgaPicture(160, 100, cell));
    runEffect(folder, [] {
        mickey_init();
        std::vector<int> top(353);
        for (int call = 1; call <= 352; ++call) {
            ASSERT_EQ(demo_currentEffect(), nullptr) << "call " << call;
            for (uint8_t& b : frameBuffer()) b = kStale;
            mickey_update(uint16_t(call * 3));
            top[size_t(call)] = pictureTop();
            ASSERT_GE(top[size_t(call)], 0) << "call " << call << ": not the picture's first rows";
        }
        EXPECT_EQ(demo_currentEffect(), &keftales_update);

        const std::pair<int, int> spots[] = {{1, 100},  {2, 100},  {3, 97},    {4, 97},   {5, 95},
                                             {6, 95},   {32, 64},  {64, 31},   {96, 8},   {118, 1},
                                             {300, 40}, {350, 97}, {351, 100}, {352, 100}};
        for (auto [call, y] : spots) EXPECT_EQ(top[size_t(call)], y) << "call " << call;
        // Whole from call 119; sinking from call 224, the curve gives row 1 again in call 235.
        for (int call = 119; call <= 234; ++call) EXPECT_EQ(top[size_t(call)], 0) << "call " << call;
        for (int call = 2; call <= 224; ++call) EXPECT_LE(top[size_t(call)], top[size_t(call - 1)]) << call;
        for (int call = 225; call <= 352; ++call) EXPECT_GE(top[size_t(call)], top[size_t(call - 1)]) << call;
        EXPECT_EQ(top[235], 1);
    });
}

struct Picture {
    const char* name;
    uint16_t width, height;  // 0: no file
};

class MickeyPicture : public testing::TestWithParam<Picture> {};

TEST_P(MickeyPicture, APictureThatCannotFillTheScreenIsNotDrawnAndTheTimingHolds) {
    const Picture p = GetParam();
    DataFolder folder;
    if (p.width) folder.write("mickey.cga", cgaPicture(p.width, p.height, cell));
    runEffect(folder, [] {
        mickey_init();
        fillAttributes(0x3C);
        expectNothingDrawnUntilHandOver(mickey_update, 352, keftales_update);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, MickeyPicture,
                         testing::Values(Picture{"Missing", 0, 0}, Picture{"NinetyNineRows", 160, 99},
                                         Picture{"NarrowRows", 158, 101}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
