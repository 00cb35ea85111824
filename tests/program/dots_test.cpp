// The dots: the pool after start-up, the first random dots, the first ring,
// the edges of the field, the depth at which a point dies, when shapes start
// and where their points are first erased, the hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

#include "src/demo.h"
#include "src/dots.h"
#include "src/math.h"
#include "src/plasma.h"
#include "src/random.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// The generator's step: seed x 21401 + 25310, modulo 65536.
uint16_t nextSeed(uint16_t seed) { return uint16_t(seed * 21401u + 25310u); }

// Seeds the generator so that the next random dot starts at the world position
// ((column - 80) x 256, (row - 50) x 256): its two draws give column mod 160
// and row mod 100.
void seedNextDot(int column, int row) {
    for (uint32_t s = 0; s < 0x10000; ++s) {
        const uint16_t r1 = nextSeed(uint16_t(s)), r2 = nextSeed(r1);
        if ((r1 >> 8) % 160 == column && (r2 >> 8) % 100 == row) {
            random_setSeed(uint16_t(s));
            return;
        }
    }
    FAIL() << "no seed gives " << column << "," << row;
}

constexpr uint8_t kUnwritten = 5;  // magenta: not in the dots' palette

bool rowsAboveTheFieldUntouched() {
    for (size_t i = 1; i < 24 * 160; i += 2)
        if (frameBuffer()[i] != kUnwritten * 0x11) return false;
    return true;
}

TEST(Dots, InitDrawsThreeNumbersPerRecordAndFrameOneStartsFourRandomDots) {
    runEffect(DataFolder{}, [] {
        random_setSeed(1234);
        dots_init();
        uint16_t seed = 1234;
        for (int i = 0; i < 768; ++i) seed = nextSeed(seed);
        ASSERT_EQ(g_seed, seed);

        fillAttributes(kUnwritten * 0x11);
        dots_update(0);
        // Every record was dead with its last place at (80, 50): four come to
        // life at depth 32.0, which the first erase leaves black, and are
        // plotted in black (depth band 7).
        std::vector<std::pair<int, int>> black = {{80, 50}};
        for (int i = 0; i < 4; ++i) {
            seed = nextSeed(seed);
            const int x = (int(seed >> 8) % 160 - 80) * 256;
            seed = nextSeed(seed);
            const int y = (int(seed >> 8) % 100 - 50) * 256;
            const int px = x * 20 / 8192 + 80, py = y * 20 / 8192 + 50;
            if (py >= 24) black.emplace_back(px, py);
        }
        EXPECT_EQ(g_seed, seed) << "two draws per new dot";
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 160; ++x) {
                const bool isBlack = std::find(black.begin(), black.end(), std::pair{x, y}) != black.end();
                ASSERT_EQ(pixelAt(x, y), isBlack ? 0 : kUnwritten) << "pixel " << x << "," << y;
            }
        }
    });
}

TEST(Dots, FirstRingAndTheHandOverInFrame1281WithTheLogoRowsLeftAlone) {
    runEffect(DataFolder{}, [] {
        random_setSeed(0x2505);
        dots_init();
        fillAttributes(kUnwritten * 0x11);
        for (int frame = 1; frame <= 1281; ++frame) {
            ASSERT_EQ(demo_currentEffect(), nullptr) << "frame " << frame;
            if (frame == 385)
                for (size_t i = 24 * 160 + 1; i < kFrameBufferBytes; i += 2) frameBuffer()[i] = 0xFF;
            dots_update(uint16_t(frame * 31));
            ASSERT_TRUE(rowsAboveTheFieldUntouched()) << "frame " << frame;
            if (frame == 385) {
                // Points 0, 8, 16, 24 of the ring, wobble (96, 96), projected from depth 32.0.
                const std::pair<int, int> ring[] = {{95, 50}, {80, 60}, {66, 50}, {80, 41}};
                for (auto [x, y] : ring) EXPECT_EQ(pixelAt(x, y), 0) << "ring point at " << x << "," << y;
            }
        }
        EXPECT_EQ(demo_currentEffect(), &plasma_update);
    });
}

// With the speed at 1.0 (from frame 255), dots whose places the test chooses:
// A at column 159, B reaching column 160, C on the line of sight, and two
// dots that start on rows 23 and 24.
TEST(Dots, TheFieldEndsAtColumn159AndRow24AndAPointDiesAtDepth1) {
    runEffect(DataFolder{}, [] {
        random_setSeed(77);
        dots_init();
        fillAttributes(kUnwritten * 0x11);
        struct Seen {
            int frame, x, y;
            uint8_t colour;
            const char* why;
        };
        const Seen seen[] = {
            {302, 92, 24, 0, "row 24 is plotted"},
            {315, 159, 54, 3, "A at depth 20.0: column 159, band 4"},
            {316, 156, 60, 3, "B at depth 20.0"},
            {317, 156, 60, 0, "B erased: at column 160 it dies"},
            {323, 80, 50, 11, "C at depth 8.0 after the step"},
            {330, 80, 50, 15, "C at depth 1.0 after the step, band 0"},
            {331, 80, 50, 0, "C at depth 1.0 before the step: erased, not plotted"},
        };
        std::optional<uint8_t> beforeFrame302, pixelBelowColumn160;
        for (int frame = 1; frame <= 331; ++frame) {
            if (frame == 300) {
                fillAttributes(kUnwritten * 0x11);  // so that every write from here on shows
                seedNextDot(80, 50);                // C at (0, 0)
            }
            if (frame == 301) seedNextDot(80, 6);    // projects to row 23
            if (frame == 302) seedNextDot(100, 7);   // projects to (92, 24)
            if (frame == 303) seedNextDot(159, 54);  // A at (79.0, 4.0)
            if (frame == 304) seedNextDot(156, 60);  // B at (76.0, 10.0)
            if (frame == 302) beforeFrame302 = pixelAt(92, 24);
            if (frame == 317) pixelBelowColumn160 = frameBuffer()[61 * 160 + 1];
            dots_update(0);
            ASSERT_TRUE(rowsAboveTheFieldUntouched()) << "frame " << frame;

            for (const Seen& s : seen) {
                if (s.frame != frame) continue;
                EXPECT_EQ(pixelAt(s.x, s.y), s.colour) << s.why;
            }
            if (frame == 302) {
                EXPECT_NE(*beforeFrame302, 0);
            }
            if (frame == 317) {
                EXPECT_EQ(frameBuffer()[61 * 160 + 1], *pixelBelowColumn160) << "nothing past B's row";
            }
        }
    });
}

// D on the line of sight, born in frame 254 while the speed is still 255:
// 31 frames later its depth before the step is 257, so it is plotted at depth
// 1 (band 0, white); in the next frame it is at 1 and dies.
TEST(Dots, APointAtDepth257BeforeTheStepIsPlottedAndDiesInTheNextFrame) {
    runEffect(DataFolder{}, [] {
        random_setSeed(77);
        dots_init();
        for (int frame = 1; frame <= 286; ++frame) {
            if (frame == 254) seedNextDot(80, 50);
            dots_update(0);
            if (frame == 285) {
                EXPECT_EQ(pixelAt(80, 50), 15) << "depth 257 before the step";
            }
        }
        EXPECT_EQ(pixelAt(80, 50), 0) << "depth 1 before the step: erased, not plotted";
    });
}

// Seed 9070 gives four dots on rows 0-6, which project above row 24, so
// they die in the frame they are born in.
constexpr uint16_t kFourDotsAboveTheField = 9070;

// Points move one after the other, each erasing where it was before it is
// plotted again. D sits on the line of sight from frame 316: alone, it is
// black for its first four frames (depth band 7), then dark grey, light grey
// and so on as it nears. With E there too from frame 300, later in the pool,
// E's plots cover D's, and its erases wipe them: in frame 331 E erases
// (80, 50) and dies, and in frame 332 E's record, reborn as a random dot,
// first erases where E was last drawn (and dies at once, above the field).
class DotsFlicker : public testing::TestWithParam<bool> {};

TEST_P(DotsFlicker, ALaterPointsEraseWipesAnEarlierPointsPlot) {
    const bool withE = GetParam();
    std::vector<uint8_t> shown;  // (80, 50) in frames 316-332
    runEffect(DataFolder{}, [&] {
        random_setSeed(77);
        dots_init();
        for (int frame = 1; frame <= 332; ++frame) {
            if (frame >= 300) random_setSeed(kFourDotsAboveTheField);
            if ((withE && frame == 300) || frame == 316) seedNextDot(80, 50);
            dots_update(0);
            if (frame >= 316) shown.push_back(pixelAt(80, 50));
        }
    });
    const std::vector<uint8_t> dAlone = {0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 3, 3, 3, 3, 7};
    const std::vector<uint8_t> eOverD = {7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 0, 0};
    EXPECT_EQ(shown, withE ? eOverD : dAlone);
}

INSTANTIATE_TEST_SUITE_P(SecondPoint, DotsFlicker, testing::Bool(),
                         [](const auto& tested) { return tested.param ? "DAndE" : "DAlone"; });

// From frame 300 on every new dot dies at once, and the dots of earlier
// frames are gone by frame 331: the rings start from a pool of 256 dead
// records, many of them last drawn somewhere in the field. Shape points erase
// first at (80, 50), which no ring or rectangle point passes, so a frame
// starts a shape exactly when it clears that pixel.
TEST(Dots, ShapesStartOnlyWithMoreThan32DeadRecordsAndEraseFirstAtTheCentre) {
    uint16_t seed = kFourDotsAboveTheField;
    for (int i = 0; i < 4; ++i) {
        seed = nextSeed(nextSeed(seed));
        ASSERT_LE((seed >> 8) % 100, 6) << "dot " << i;
    }
    // Worked out from the point rules independently of this code. Rings
    // 1-7 (frames 385-391) leave exactly 32 records dead, so frames 392-406
    // start none; the first ring points die in frame 406.
    const std::set<int> rings = {385, 386, 387, 388, 389, 390, 391, 407, 412, 413, 414, 415, 416, 418, 431, 436,
                                 439, 440, 442, 443, 445, 456, 461, 464, 466, 468, 469, 471, 475, 483, 486, 489,
                                 491, 494, 497, 499, 503, 508, 512, 515, 518, 521, 524, 528, 532, 536, 540, 543,
                                 546, 550, 553, 557, 561, 565, 569, 572, 575, 579, 582, 586, 590, 594, 597, 600,
                                 603, 607, 610, 613, 616, 620, 624, 626, 629, 633, 637, 640};
    // Frame 650 finds exactly 32 dead records.
    const std::set<int> rectangles = {643, 647, 651, 654, 658, 661, 665, 668, 671, 676, 679, 683, 685, 689, 692, 695,
                                      700, 703, 707, 710, 714, 717, 719, 723, 727, 730, 734, 736, 739, 743, 746, 748,
                                      752, 755, 759, 762, 765, 768, 772, 775, 778, 782, 786, 790, 793, 795, 799, 802,
                                      807, 811, 814, 817, 820, 823, 827, 831, 835, 839, 842, 845, 847, 850, 854, 858,
                                      862, 865, 867, 870, 874, 876, 880, 883, 886, 890, 893, 896};
    runEffect(DataFolder{}, [&] {
        random_setSeed(77);
        dots_init();
        for (int frame = 1; frame <= 384; ++frame) {
            if (frame >= 300) random_setSeed(kFourDotsAboveTheField);
            dots_update(0);
        }

        // The first ring is all that moves in frame 385: its 32 points
        // plotted black at depth 32.0, and (80, 50), where each is erased.
        fillAttributes(kUnwritten * 0x11);
        dots_update(0);
        std::set<std::pair<int, int>> zeroed = {{80, 50}};
        const int o = 8 * sintab[(2 * 385) % 256];
        for (int n = 0; n < 32; ++n) {
            const int x = 24 * sintab[(8 * n + 64) % 256] + o, y = 16 * sintab[8 * n] + o;
            zeroed.emplace(x * 20 / 8192 + 80, y * 20 / 8192 + 50);
        }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(pixelAt(x, y), zeroed.count({x, y}) ? 0 : kUnwritten) << "frame 385, pixel " << x << "," << y;

        // Until the first rose, whose centre points stay at (80, 50): frame
        // 899 finds exactly 32 dead records, the first rose starts in 900.
        for (int frame = 386; frame <= 900; ++frame) {
            frameBuffer()[50 * 160 + 80 + 1] = kUnwritten * 0x11;
            dots_update(0);
            const bool started = pixelAt(80, 50) == 0;
            const bool expected = frame <= 640   ? rings.count(frame)
                                  : frame <= 896 ? rectangles.count(frame)
                                                 : frame == 900;
            ASSERT_EQ(started, expected) << "frame " << frame;
        }
    });
}

}  // namespace
