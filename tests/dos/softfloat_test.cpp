// The DOS build's double arithmetic against the host's IEEE 754 hardware.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "dos/softfloat.h"

namespace {

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
double value(uint64_t b) { return std::bit_cast<double>(b); }

void expectSameBits(double want, uint64_t got, double a, double b, const char* op) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(value(got))) << a << ' ' << op << ' ' << b;
        return;
    }
    EXPECT_EQ(bits(want), got) << a << ' ' << op << ' ' << b << " gave " << value(got);
}

// Random operands with every exponent, subnormals and the edge values among them.
double randomDouble(std::mt19937_64& rng) {
    switch (rng() % 8) {
        case 0: return value(rng() & 0x800FFFFFFFFFFFFFull);  // subnormal or zero
        case 1: return double(int32_t(rng()));                // integers, as the program adds
        case 2: return std::ldexp(double(rng() % 1000), int(rng() % 40) - 20);
        default: return value(rng());
    }
}

TEST(SoftFloat, AddAndSubtractRoundLikeTheHardware) {
    // clang-format off
    const double edges[] = {0.0, -0.0, 1.0, -1.0, 38.4, -64.0, 0.1, 1e308, -1e308,
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            1.0 + std::numeric_limits<double>::epsilon(), 4503599627370496.0, 9007199254740993.0};
    // clang-format on
    for (double a : edges)
        for (double b : edges) {
            expectSameBits(a + b, softfloat::add(bits(a), bits(b)), a, b, "+");
            expectSameBits(a - b, softfloat::subtract(bits(a), bits(b)), a, b, "-");
        }
    std::mt19937_64 rng(14);
    for (int i = 0; i < 200000; ++i) {
        const double a = randomDouble(rng), b = randomDouble(rng);
        expectSameBits(a + b, softfloat::add(bits(a), bits(b)), a, b, "+");
        expectSameBits(a - b, softfloat::subtract(bits(a), bits(b)), a, b, "-");
    }
}

TEST(SoftFloat, IntegerConversions) {
    const int32_t ints[] = {0, 1, -1, 38, -64, 0x7FFFFFFF, INT32_MIN, 123456789, -987654321};
    for (int32_t v : ints) EXPECT_EQ(bits(double(v)), softfloat::fromInt(v)) << v;

    // Truncated toward zero; out of range and NaN give the x87's INT32_MIN.
    // clang-format off
    const struct {
        double in;
        int32_t out;
    } cases[] = {{0.0, 0},          {-0.0, 0},         {0.9, 0},          {-0.9, 0},           {38.4, 38},
                 {-38.4, -38},      {2047.99, 2047},   {1792.0, 1792},    {2147483647.0, 2147483647},
                 {-2147483648.0, INT32_MIN},           {2147483648.0, INT32_MIN}, {-3e9, INT32_MIN},
                 {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}, {std::numeric_limits<double>::denorm_min(), 0}};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(c.out, softfloat::toInt(bits(c.in))) << c.in;
}

// The program's one use: the group-logo fade's level, stepped 385 times up
// by 38.4 (falling back from 2048 to 1792) and then down by 64.
TEST(SoftFloat, TheLogoFadeSequence) {
    int16_t hard = 0, soft = 0;
    for (int call = 0; call < 800; ++call) {
        const double step = call < 385 ? 38.4 : -64.0;
        hard = int16_t(double(hard) + step);
        soft = int16_t(softfloat::toInt(softfloat::add(softfloat::fromInt(soft), bits(step))));
        if (call < 385 && hard >= 0x800) hard = soft = 0x700;
        ASSERT_EQ(hard, soft) << "call " << call;
    }
}

}  // namespace
