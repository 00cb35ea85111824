// The group-logo fade: its colour ramp per call, the reveal it asks for, its
// hand-over, and where (and whether) it draws its picture.
#include <gtest/gtest.h>

#include <climits>

#include "src/demo.h"
#include "src/dots.h"
#include "src/hxlogo.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// The colour drawn in call n (from 1), as the ramp's timeline gives it.
uint8_t fadeColour(int call) {
    struct Range {
        int last;
        uint8_t colour;
    };
    const Range ranges[] = {{7, 0},    {14, 1},  {21, 8},  {27, 9},  {34, 3},  {41, 7},  {48, 11},    {387, 15},
                            {391, 11}, {395, 7}, {399, 3}, {403, 9}, {407, 8}, {411, 1}, {INT_MAX, 0}};
    for (const Range& r : ranges)
        if (call <= r.last) return r.colour;
    return 0;
}

uint8_t logoPixel(int x, int y) { return (x + y) % 3 ? 15 : 0; }
constexpr uint8_t kOverlayColour = 14;
constexpr int kLogoTop = 40;  // 50 - 20 / 2
constexpr int kOverlayRows = 8;

void setPixel(std::vector<uint8_t>& frame, int x, int y, uint8_t colour) {
    uint8_t& attribute = frame[size_t(y) * 160 + size_t(x & ~1) + 1];
    attribute = (x & 1) ? uint8_t((attribute & 0xF0) | colour) : uint8_t((attribute & 0x0F) | (colour << 4));
}

class HxlogoRun : public testing::TestWithParam<bool> {};

// Through the sequencer, as the demo runs it: the overlay logo's reveal shows
// when the fade first asks for it, and the dots follow call 718.
TEST_P(HxlogoRun, RampRevealRequestAndHandOverKeepTheirCalls) {
    const bool withPicture = GetParam();
    DataFolder folder;
    if (withPicture) folder.write("hx_logo.cga", cgaPicture(160, 20, logoPixel));
    folder.write("logo2.cga", cgaPicture(160, kOverlayRows, [](int, int) { return kOverlayColour; }));
    runEffect(folder, [&] {
        demo_init();
        fillAttributes(0x77);
        const std::vector<uint8_t> before = frameBufferCopy();
        const int thresholds[] = {16, 14, 12, 10, 8, 6, 4, 2, 0};
        for (int call = 1; call <= 718; ++call) {
            ASSERT_EQ(demo_currentEffect(), &hxlogo_update) << "call " << call;
            demo_update(uint16_t(call * 7919));  // the tick count has no say

            std::vector<uint8_t> expected = before;
            if (call >= 463) {
                const int step = call - 462;
                const int t = thresholds[std::min(step, 9) - 1];
                for (int y = 0; y < kOverlayRows; ++y)
                    for (int x = 0; x < 160; ++x)
                        setPixel(expected, x, y, dither_mask[(y % 4) * 4 + x % 4] >= t ? kOverlayColour : 0);
            }
            if (withPicture)
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 160; ++x)
                        setPixel(expected, x, kLogoTop + y, logoPixel(x, y) ? fadeColour(call) : 0);
            ASSERT_EQ(frameBufferCopy(), expected) << "call " << call;
        }
        EXPECT_EQ(demo_currentEffect(), &dots_update) << "the dots run from the frame after call 718";
    });
}

INSTANTIATE_TEST_SUITE_P(Picture, HxlogoRun, testing::Values(true, false),
                         [](const auto& tested) { return tested.param ? "Present" : "Missing"; });

struct Placement {
    const char* name;
    uint16_t width, height;
    int top;  // first row drawn, or -1 when nothing may be drawn
};

class HxlogoPlacement : public testing::TestWithParam<Placement> {};

// Centred on row 50 with the remainder dropped, from the left edge; a picture
// that would leave the frame buffer is not drawn. Call 1 draws black.
TEST_P(HxlogoPlacement, FirstCallDrawsTheRectangleBlackWhereItFits) {
    const Placement p = GetParam();
    DataFolder folder;
    folder.write("hx_logo.cga", cgaPicture(p.width, p.height, [](int, int) { return 15; }));
    runEffect(folder, [&] {
        hxlogo_init();
        fillAttributes(0x77);
        hxlogo_update(0);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 160; ++x) {
                const bool inside = p.top >= 0 && y >= p.top && y < p.top + p.height && x < p.width;
                ASSERT_EQ(pixelAt(x, y), inside ? 0 : 7) << "pixel " << x << "," << y;
            }
        }
        for (size_t i = 0; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], kHalfBlock);
    });
}

INSTANTIATE_TEST_SUITE_P(Pictures, HxlogoPlacement,
                         testing::Values(Placement{"OddHeight", 160, 7, 47}, Placement{"FullHeight", 160, 100, 0},
                                         Placement{"HalfWidth", 80, 20, 40}, Placement{"TooHigh", 160, 101, -1},
                                         Placement{"TooWide", 162, 10, -1}, Placement{"OddWidth", 31, 10, -1}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
