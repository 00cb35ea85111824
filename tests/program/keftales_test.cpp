// The twin-layer wobble: window paths, row wobble, unmasked sums, hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "src/demo.h"
#include "src/file.h"
#include "src/kefmov.h"
#include "src/keftales.h"
#include "src/mem.h"
#include "src/video.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

constexpr size_t kPictureBytes = 64000;

void startProgram() {
    keftales_init();
    demo_setEffect(6);
}

// Colours 0 to 15 in no pattern, so a frame tells its windows apart.
std::vector<uint8_t> noisePicture(size_t size) {
    std::vector<uint8_t> picture(size);
    uint32_t x = 12345;
    for (uint8_t& b : picture) {
        x = x * 1103515245u + 12345u;
        b = uint8_t((x >> 16) & 15);
    }
    return picture;
}

TEST(KefMoveTable, IsThirtyTwoSineRoundedToNearest) {
    const int8_t rising[16] = {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9, 10, 11, 12};
    const int8_t ending[8] = {-6, -5, -5, -4, -3, -2, -2, -1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kef_move_table[i], rising[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kef_move_table[248 + i], ending[i]) << 248 + i;
    for (int i = 57; i <= 71; ++i) EXPECT_EQ(kef_move_table[i], 32) << i;
    for (int i = 185; i <= 199; ++i) EXPECT_EQ(kef_move_table[i], -32) << i;
    EXPECT_EQ(kef_move_table[56], 31);
    EXPECT_EQ(kef_move_table[72], 31);
    EXPECT_EQ(kef_move_table[128], 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(kef_move_table[i], std::lround(32.0 * std::sin(2.0 * std::numbers::pi * i / 256.0))) << i;
}

// The frame the two windows make: each cell from four picture bytes, the
// right sum unmasked.
std::vector<uint8_t> expectedAttributes(const std::vector<uint8_t>& picture, int kx0, int ky0, int kx1, int ky1,
                                        const std::function<int(int)>& shiftOfRow) {
    std::vector<uint8_t> out;
    for (int r = 0; r < 100; ++r) {
        const int p = 320 * (ky0 + r) + kx0 + shiftOfRow(r);
        const int q = 320 * (ky1 + r) + kx1 + shiftOfRow(r);
        for (int c = 0; c < 80; ++c) {
            const int left = picture[size_t(p + 2 * c)] + picture[size_t(q + 2 * c)];
            const int right = picture[size_t(p + 2 * c + 1)] + picture[size_t(q + 2 * c + 1)];
            out.push_back(uint8_t((left << 4) | right));
        }
    }
    return out;
}

struct WobbleCase {
    int call;
    int kx0, ky0, kx1, ky1;
    int kwarp, ktimer;
};

class KeftalesWindows : public ::testing::TestWithParam<WobbleCase> {};

TEST_P(KeftalesWindows, TheFrameIsTheSumOfBothWindowsShiftedPerRow) {
    const WobbleCase c = GetParam();
    DataFolder folder;
    const std::vector<uint8_t> picture = noisePicture(kPictureBytes);
    folder.write("keftales.bin", picture);
    runEffect(folder, [&] {
        startProgram();
        for (int i = 0; i < c.call; ++i) keftales_update(uint16_t(i * 977));
        // shift = floor(table[w] x ktimer / 256), w = kwarp + 2r.
        const auto shift = [&](int r) {
            const int entry = kef_move_table[(c.kwarp + 2 * r) % 256];
            return int(std::floor(entry * c.ktimer / 256.0));
        };
        const std::vector<uint8_t> expected = expectedAttributes(picture, c.kx0, c.ky0, c.kx1, c.ky1, shift);
        for (size_t cell = 0; cell < 8000; ++cell) {
            ASSERT_EQ(frameBuffer()[2 * cell + 1], expected[cell])
                << "call " << c.call << " row " << cell / 80 << " cell " << cell % 80;
            ASSERT_EQ(frameBuffer()[2 * cell], kHalfBlock) << "character bytes are not written";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Calls, KeftalesWindows,
                         ::testing::Values(WobbleCase{2, 83, 68, 68, 55, 8, 2},
                                           WobbleCase{248, 65, 47, 122, 91, 224, 248}),
                         [](const auto& instance) { return "Call" + std::to_string(instance.param.call); });

// Call 1: windows at (81, 66) and (74, 59); rows 63 to 99 (entries 130 to
// 202, all negative) move one pixel left, since (entry x 1) >> 8 is -1, not 0.
TEST(Keftales, CallOnePlacesTheWindowsAndRoundsTheShiftTowardMinusInfinity) {
    DataFolder folder;
    const std::vector<uint8_t> picture = noisePicture(kPictureBytes);
    folder.write("keftales.bin", picture);
    runEffect(folder, [&] {
        startProgram();
        keftales_update(0);
        const std::vector<uint8_t> expected =
            expectedAttributes(picture, 81, 66, 74, 59, [](int r) { return r >= 63 ? -1 : 0; });
        for (size_t cell = 0; cell < 8000; ++cell) ASSERT_EQ(frameBuffer()[2 * cell + 1], expected[cell]) << cell;
    });
}

TEST(Keftales, TheRightSumIsNotMaskedBeforeItIsOredIn) {
    DataFolder folder;
    folder.write("keftales.bin", std::vector<uint8_t>(kPictureBytes, 9));
    runEffect(folder, [&] {
        startProgram();
        keftales_update(0);
        // Both sums are 18 (12h): (12h << 4 | 12h) mod 256 = 32h, not 22h.
        for (size_t i = 1; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], 0x32) << i;
    });
}

TEST(Keftales, HandsOverToTheRotozoomInCall248) {
    DataFolder folder;
    folder.write("keftales.bin", noisePicture(kPictureBytes));
    runEffect(folder, [] {
        startProgram();
        for (int call = 1; call <= 247; ++call) {
            keftales_update(0);
            ASSERT_EQ(demo_currentEffect(), effects[6]) << "call " << call;
        }
        frameBuffer()[1] = 0xEE;
        keftales_update(0);
        EXPECT_EQ(demo_currentEffect(), effects[2]);
        EXPECT_NE(frameBuffer()[1], 0xEE) << "call 248 still draws";
    });
}

// A missing picture, or one too short for the farthest read (offset 62,090),
// is not drawn; the effect still hands over on time.
class KeftalesShortPicture : public ::testing::TestWithParam<size_t> {};

TEST_P(KeftalesShortPicture, DrawsNothingAndHandsOverOnTime) {
    DataFolder folder;
    if (GetParam() > 0) folder.write("keftales.bin", noisePicture(GetParam()));
    runEffect(folder, [] {
        startProgram();
        fillAttributes(0x5A);
        for (int call = 1; call <= 248; ++call) {
            ASSERT_EQ(demo_currentEffect(), effects[6]) << "call " << call;
            keftales_update(0);
        }
        EXPECT_EQ(demo_currentEffect(), effects[2]);
        for (size_t i = 1; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], 0x5A) << i;
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeftalesShortPicture, ::testing::Values(size_t(0), size_t(62090)),
                         [](const auto& instance) {
                             return instance.param ? std::to_string(instance.param) + "Bytes" : "Missing";
                         });

TEST(Keftales, APictureJustLongEnoughForTheFarthestReadIsDrawnEveryCall) {
    DataFolder folder;
    folder.write("keftales.bin", std::vector<uint8_t>(62091, 1));
    runEffect(folder, [] {
        startProgram();
        for (int call = 1; call <= 248; ++call) {
            fillAttributes(0);
            keftales_update(0);
            for (size_t i = 1; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], 0x22) << "call " << call;
        }
    });
}

}  // namespace
