// The plasma: where its windows sit, how sums become colours, the dissolve,
// the hand-over, and tables that are missing or short.
#include <gtest/gtest.h>

#include "src/demo.h"
#include "src/mickey.h"
#include "src/plasma.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

constexpr size_t kTableBytes = 56320;  // 176 rows of 320
constexpr uint8_t kLogoRows = 0x5A;

std::vector<uint8_t> table(uint8_t (*byte)(size_t)) {
    std::vector<uint8_t> t(kTableBytes);
    for (size_t i = 0; i < t.size(); ++i) t[i] = byte(i);
    return t;
}

// Both tables whole, every byte `value`.
void writeTables(const DataFolder& folder, uint8_t value) {
    folder.write("plasma0.bin", std::vector<uint8_t>(kTableBytes, value));
    folder.write("plasma1.bin", std::vector<uint8_t>(kTableBytes, value));
}

uint8_t pattern0(size_t i) { return uint8_t((i * 7 + i / 320 * 3) & 0x7F); }
uint8_t pattern1(size_t i) { return uint8_t((i * 11 + 5) % 127); }

// Rows 24-99 as the two windows at offsets src0 and src1 give them.
std::vector<uint8_t> plasmaRows(uint32_t src0, uint32_t src1) {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < 76; ++y) {
        for (uint32_t x = 0; x < 160; x += 2) {
            const auto colour = [&](uint32_t column) {
                return (pattern0(src0 + 320 * y + column) + pattern1(src1 + 320 * y + column)) >> 4;
            };
            rows.push_back(kHalfBlock);
            rows.push_back(uint8_t((colour(x) << 4) | colour(x + 1)));
        }
    }
    return rows;
}

std::vector<uint8_t> bytesOfRows(int first, int last) {
    const std::vector<uint8_t> all = frameBufferCopy();
    return {all.begin() + first * 160, all.begin() + (last + 1) * 160};
}

void fillLogoRows() {
    for (size_t i = 1; i < 24 * 160; i += 2) frameBuffer()[i] = kLogoRows;
}

bool logoRowsUntouched() {
    for (size_t i = 1; i < 24 * 160; i += 2)
        if (frameBuffer()[i] != kLogoRows) return false;
    return true;
}

// Call 1 places the windows at (81, 51) and (97, 60); call 64 the first at
// (160, 100), reading up to the tables' last byte, and the second at (66, 41),
// the negative sine rounded toward minus infinity; call 192, the last whole
// frame, the first at (0, 0) and the second, a full swing on, at (66, 41) again.
TEST(Plasma, WindowsFollowTheirSinePaths) {
    DataFolder folder;
    folder.write("plasma0.bin", table(pattern0));
    folder.write("plasma1.bin", table(pattern1));
    runEffect(folder, [] {
        plasma_init();
        fillLogoRows();
        for (int call = 1; call <= 192; ++call) {
            plasma_update(uint16_t(call * 1000));
            ASSERT_TRUE(logoRowsUntouched()) << "call " << call;
            if (call == 1) {
                EXPECT_EQ(bytesOfRows(24, 99), plasmaRows(16401, 19297));
            } else if (call == 64) {
                EXPECT_EQ(bytesOfRows(24, 99), plasmaRows(160 + 320 * 100, 66 + 320 * 41));
            } else if (call == 192) {
                EXPECT_EQ(bytesOfRows(24, 99), plasmaRows(0, 66 + 320 * 41));
            }
        }
    });
}

// The right-hand sum is not masked: a sum of 256 (colour 16) sets bit 4.
TEST(Plasma, ARightHandSumOf256SetsTheLowBitOfTheLeftPixel) {
    DataFolder folder;
    writeTables(folder, 128);
    runEffect(folder, [] {
        plasma_init();
        plasma_update(0);
        for (size_t i = 24 * 160 + 1; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], 0x10) << i;
    });
}

// Colour 8 everywhere, then the dissolve: a pixel stays while its dither
// threshold exceeds the level (0, 4, ... 28 in calls 193-200).
TEST(Plasma, DissolvesInCalls193To200AndHandsOverInCall200) {
    DataFolder folder;
    writeTables(folder, 0x44);
    runEffect(folder, [] {
        plasma_init();
        fillLogoRows();
        for (int call = 1; call <= 200; ++call) {
            ASSERT_EQ(demo_currentEffect(), nullptr) << "call " << call;
            plasma_update(0);
            ASSERT_TRUE(logoRowsUntouched()) << "call " << call;
            const int level = call <= 192 ? -1 : 4 * (call - 193);
            for (int y = 24; y < 100; ++y)
                for (int x = 0; x < 160; ++x)
                    ASSERT_EQ(pixelAt(x, y), dither_mask[(y % 4) * 4 + x % 4] > level ? 8 : 0)
                        << "call " << call << " pixel " << x << "," << y;
        }
        EXPECT_EQ(demo_currentEffect(), &mickey_update);
    });
}

struct Tables {
    const char* name;
    size_t bytes0, bytes1;  // 0: no file
};

class PlasmaTables : public testing::TestWithParam<Tables> {};

TEST_P(PlasmaTables, WithoutBothWholeTablesNothingIsDrawnAndTheTimingHolds) {
    const Tables t = GetParam();
    DataFolder folder;
    if (t.bytes0) folder.write("plasma0.bin", std::vector<uint8_t>(t.bytes0, 0x44));
    if (t.bytes1) folder.write("plasma1.bin", std::vector<uint8_t>(t.bytes1, 0x44));
    runEffect(folder, [] {
        plasma_init();
        fillAttributes(0x3C);
        expectNothingDrawnUntilHandOver(plasma_update, 200, mickey_update);
    });
}

INSTANTIATE_TEST_SUITE_P(Files, PlasmaTables,
                         testing::Values(Tables{"FirstMissing", 0, kTableBytes},
                                         Tables{"SecondShortByOne", kTableBytes, kTableBytes - 1},
                                         Tables{"BothMissing", 0, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
