// The tables and the generator that several effects share: a wrong entry
// here would show in every effect that reads it.
#include <gtest/gtest.h>

#include <cmath>

#include "src/demo.h"
#include "src/math.h"
#include "src/random.h"

using namespace meridovante;

namespace {

TEST(SharedTables, SineIs256TimesTheSineTruncatedTowardZero) {
    for (int i = 0; i < 256; ++i) {
        const double exact = 256.0 * std::sin(2.0 * M_PI * i / 256.0);
        // Away from the integers the rounding of sin() cannot matter;
        // at them (0, 64, 128, 192) the exact value is the integer itself.
        const int expected =
            std::abs(exact - std::round(exact)) < 1e-9 ? int(std::round(exact)) : int(std::trunc(exact));
        EXPECT_EQ(sintab[i], expected) << "entry " << i;
    }
    EXPECT_EQ(sintab[64], 256);
    EXPECT_EQ(sintab[192], -256);
    EXPECT_EQ(sintab[4], 25);
}

// The 4x4 ordered-dither (Bayer) matrix, built by its recursion from the 2x2
// one, M2 = [0 2; 3 1]: M4[y][x] = 4 M2[y mod 2][x mod 2] + M2[y div 2][x div 2].
TEST(SharedTables, DitherMaskIsTheBayerMatrix) {
    const int m2[2][2] = {{0, 2}, {3, 1}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dither_mask[y * 4 + x], 4 * m2[y % 2][x % 2] + m2[y / 2][x / 2]) << x << "," << y;
}

// What the fades rely on: threshold t shows exactly 16 - t of every 4x4
// block, and halfway (t = 8) the shown pixels are a checkerboard.
TEST(SharedTables, DitherThresholdsShowEvenSteps) {
    for (int t = 0; t <= 16; ++t) {
        int shown = 0;
        for (uint8_t entry : dither_mask) shown += entry >= t;
        EXPECT_EQ(shown, 16 - t) << "threshold " << t;
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dither_mask[y * 4 + x] >= 8, (x + y) % 2 == 1) << x << "," << y;
}

TEST(SharedTables, RandomWordIsTheHighByteOfTheNextSeed) {
    EXPECT_EQ(g_seed, 0) << "0 at load";
    uint16_t seed = 0;
    for (int i = 0; i < 1000; ++i) {
        seed = uint16_t(seed * 21401u + 25310u);
        ASSERT_EQ(random_word(), seed >> 8) << "draw " << i;
        ASSERT_EQ(g_seed, seed);
    }
    random_setSeed(0x2505);
    EXPECT_EQ(random_word(), uint16_t(uint16_t(0x2505 * 21401u + 25310u) >> 8));
}

}  // namespace
