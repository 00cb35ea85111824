// The checkerboard and typed message: dissolve, board, typing, the end of the demo.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/checkbrd.h"
#include "src/demo.h"
#include "src/file.h"
#include "src/main.h"
#include "src/mem.h"
#include "src/video.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

constexpr int kPictureHeight = 40;
constexpr int kGlyphs = 59;  // space to 'Z'

const char* const kLines[17] = {
    "MERIDOVANTE", " A DEMO BY ", "  HX 2020  ", "   CODE    ", " PELLIWICK ", " GRAPHICS  ",
    "  MOSSFEN  ", "   TRUMB   ", "   MUSIC   ", " KELM/FRNX ", " GREETINGS ", "  TO ALL   ",
    "           ", " STAY SAFE ", " STAY SAFE ", " STAY SAFE ", "           ",
};

uint8_t attribute(int x, int y) { return frameBuffer()[size_t(y) * 160 + size_t(x & ~1) + 1]; }

// Never 0, and some right-hand pixels above 15.
uint8_t picturePixel(int x, int y) { return uint8_t((x & 1) && (x + y) % 7 == 0 ? 0x1D : 1 + (x * 3 + y * 5) % 15); }

// Glyph k: its first pixel pair spells k, so the attribute byte at the
// glyph's top-left cell is k; the other pixels follow k too.
uint8_t glyphPixel(int x, int y) {
    const int k = x / 10, gx = x % 10;
    if (y == 0 && gx == 0) return uint8_t(k >> 4);
    if (y == 0 && gx == 1) return uint8_t(k & 15);
    return uint8_t((k + gx * 3 + y) & 15);
}

void writeFiles(const DataFolder& folder) {
    folder.write("qx-vorel.cga", cgaPicture(160, kPictureHeight, picturePixel));
    folder.write("fontsmla.cga", cgaPicture(kGlyphs * 10, 8, glyphPixel));
}

void startProgram() {
    checkerboard_init();
    demo_setEffect(4);
}

// Board column bx, screen row y: 8 x 8 squares, the upper band starting yellow.
uint8_t boardCell(int bx, int y) {
    const uint8_t colour = ((bx / 8) + (y - 84) / 8) % 2 == 0 ? 14 : 6;
    return uint8_t(colour << 4 | colour);
}

// After k scroll steps screen column x shows board column x + 2k.
void expectBoard(int k, int call) {
    for (int y = 84; y < 100; ++y)
        for (int x = 0; x < 160; x += 2)
            ASSERT_EQ(attribute(x, y), boardCell(x + 2 * k, y)) << "call " << call << " pixel " << x << "," << y;
}

TEST(Checkerboard, TheDissolveShowsThePictureThroughFallingThresholdsInCalls1To9) {
    DataFolder folder;
    writeFiles(folder);
    runEffect(folder, [] {
        startProgram();
        for (int call = 1; call <= 9; ++call) {
            checkerboard_update(0);
            const int threshold = 16 - 2 * (call - 1);
            for (int y = 0; y < kPictureHeight; ++y) {
                for (int x = 0; x < 160; x += 2) {
                    if (call == 9 && y >= 5 && y < 13 && x >= 50 && x < 58) continue;  // the first glyph
                    const auto shown = [&](int px) {
                        return dither_mask[(y % 4) * 4 + px % 4] >= threshold ? picturePixel(px, y) : 0;
                    };
                    ASSERT_EQ(attribute(x, y), uint8_t((shown(x) << 4) | shown(x + 1)))
                        << "call " << call << " pixel " << x << "," << y;
                }
            }
        }
        frameBuffer()[30 * 160 + 1] = 0x00;
        checkerboard_update(0);
        EXPECT_EQ(attribute(0, 30), 0x00) << "the picture is not drawn again after call 9";
    });
}

TEST(Checkerboard, TheBoardHoldsStillInTheDissolveThenScrollsTwoPixelsACall) {
    DataFolder folder;
    writeFiles(folder);
    runEffect(folder, [] {
        startProgram();
        for (int call = 1; call <= 300; ++call) {
            checkerboard_update(0);
            expectBoard(call < 9 ? 0 : call - 8, call);
        }
        for (size_t i = 0; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], kHalfBlock) << i;
    });
}

// Line k's character j appears in call 9 + 152k + 8j at x = 50 + 10j, y = 5,
// and the text area changes in no other call.
TEST(Checkerboard, TypesOneCharacterEveryEightCallsAndPausesAfterEachLine) {
    DataFolder folder;
    writeFiles(folder);
    runEffect(folder, [] {
        startProgram();
        std::set<int> typingCalls;
        for (int k = 0; k < 17; ++k)
            for (int j = 0; j < 11; ++j) typingCalls.insert(9 + 152 * k + 8 * j);
        EXPECT_EQ(*typingCalls.rbegin(), 2521);

        std::vector<uint8_t> before;
        const auto textArea = [] {
            std::vector<uint8_t> out;
            for (int y = 5; y < 13; ++y)
                for (int x = 50; x < 160; x += 2) out.push_back(attribute(x, y));
            return out;
        };
        for (int call = 1; call <= 2725; ++call) {
            checkerboard_update(0);
            if (call < 9) continue;
            const std::vector<uint8_t> now = textArea();
            if (typingCalls.count(call)) {
                const int k = (call - 9) / 152, j = (call - 9 - 152 * k) / 8;
                const int x = 50 + 10 * j;
                const int glyph = kLines[k][j] - 32;
                for (int gy = 0; gy < 8; ++gy)
                    for (int gx = 0; gx < 8; gx += 2)
                        ASSERT_EQ(attribute(x + gx, 5 + gy),
                                  uint8_t(glyphPixel(glyph * 10 + gx, gy) << 4 | glyphPixel(glyph * 10 + gx + 1, gy)))
                            << "call " << call << ": line " << k << " column " << j;
                // Nothing else of the text area moved (in call 9 the dissolve drew it).
                for (size_t i = 0; call > 9 && i < now.size(); ++i) {
                    const int cx = 50 + 2 * int(i % 55);
                    if (cx < x || cx >= x + 8) {
                        ASSERT_EQ(now[i], before[i]) << "call " << call;
                    }
                }
            } else if (call > 9) {
                ASSERT_EQ(now, before) << "call " << call << " types nothing";
            }
            before = now;
        }
    });
}

// exit_demo stops the main loop before its first iteration once it has been
// called, so the real main() shows whether it was: without it the loop runs
// until Escape, with it no frame beyond the video start-up's is presented.
struct EndCase {
    bool files;
    int calls;
    bool ended;
};

class CheckerboardEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(CheckerboardEnd, CallsExitDemoInCall2725) {
    const EndCase c = GetParam();
    DataFolder folder;
    if (c.files) writeFiles(folder);
    uint64_t framesInMain = 0;
    std::string printed;
    runEffect(folder, [&] {
        pc::Machine& m = pc::current();
        m.hooks().standardOutput = [&](std::string_view s) { printed.append(s); };
        startProgram();
        for (int call = 1; call <= c.calls; ++call) checkerboard_update(0);
        expectBoard(c.calls - 8, c.calls);
        const uint64_t before = m.framesObserved();
        pressEscapeAfterFrame(m, before + 5);
        meridovante::main();
        framesInMain = m.framesObserved() - before;
    });
    if (c.ended) EXPECT_LE(framesInMain, 1u) << "only the retrace wait of the video start-up";
    else EXPECT_GE(framesInMain, 5u);
    EXPECT_NE(printed.find("A COVID-inspired demo by:\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Calls, CheckerboardEnd,
                         ::testing::Values(EndCase{true, 2724, false}, EndCase{true, 2725, true},
                                           EndCase{false, 2724, false}, EndCase{false, 2725, true}),
                         [](const auto& instance) {
                             return std::string(instance.param.files ? "Files" : "NoFiles") + "After" +
                                    std::to_string(instance.param.calls);
                         });

TEST(Checkerboard, WithoutPictureAndFontOnlyTheBoardIsDrawn) {
    DataFolder folder;
    runEffect(folder, [] {
        startProgram();
        for (int y = 0; y < 84; ++y)
            for (int x = 0; x < 160; x += 2) frameBuffer()[size_t(y) * 160 + size_t(x) + 1] = 0x5A;
        for (int call = 1; call <= 200; ++call) checkerboard_update(0);
        for (int y = 0; y < 84; ++y)
            for (int x = 0; x < 160; x += 2) ASSERT_EQ(attribute(x, y), 0x5A) << x << "," << y;
        expectBoard(200 - 8, 200);
    });
}

// A picture of 100 rows: in call 1 the board is drawn after the dissolve, in
// calls 2 to 9 the dissolve covers it (all but the right-hand cell, repainted
// every call), and the scroll brings the board back one column a call: whole
// again after 80 steps, in call 88.
TEST(Checkerboard, APictureReachingIntoTheBoardRowsCoversThemUntilTheScrollHasBroughtTheBoardBack) {
    DataFolder folder;
    folder.write("qx-vorel.cga", cgaPicture(160, 100, picturePixel));
    folder.write("fontsmla.cga", cgaPicture(kGlyphs * 10, 8, glyphPixel));
    runEffect(folder, [] {
        startProgram();
        checkerboard_update(0);
        expectBoard(0, 1);
        for (int call = 2; call <= 8; ++call) checkerboard_update(0);
        const auto shown = [](int x, int y) { return dither_mask[(y % 4) * 4 + x % 4] >= 2 ? picturePixel(x, y) : 0; };
        for (int y = 84; y < 100; ++y) {
            for (int x = 0; x < 158; x += 2)
                ASSERT_EQ(attribute(x, y), uint8_t((shown(x, y) << 4) | shown(x + 1, y))) << "pixel " << x << "," << y;
            ASSERT_EQ(attribute(158, y), boardCell(158, y)) << "row " << y;
        }
        for (int call = 9; call <= 87; ++call) checkerboard_update(0);
        for (int y = 84; y < 100; ++y)
            ASSERT_EQ(attribute(0, y), uint8_t((picturePixel(158, y) << 4) | picturePixel(159, y))) << "row " << y;
        checkerboard_update(0);
        expectBoard(80, 88);
    });
}

}  // namespace
