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
        const int expected = std::abs(exact - std::round(exact)) < 1e-9 ? int(std::round(exact)) : int(std::trunc(exact));
        EXPECT_EQ(sintab[i], expected) << "entry " << i;
    }
    EXPECT_EQ(sintab[64], 256);
    EXPECT_EQ(sintab[192], -256);
    EXPECT_EQ(sintab[4], 25);
}

TEST(SharedTables, DitherMaskIsTheFourByFourOrderedMatrix) {
    const uint8_t expected[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dither_mask[i], expected[i]) << "entry " << i;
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
