// The sequencer: effect selection and the overlay-logo reveal.
#include <gtest/gtest.h>

#include "src/checkbrd.h"
#include "src/credits.h"
#include "src/demo.h"
#include "src/dots.h"
#include "src/file.h"
#include "src/hxlogo.h"
#include "src/keftales.h"
#include "src/mem.h"
#include "src/mickey.h"
#include "src/plasma.h"
#include "src/rotozoom.h"
#include "src/timera.h"
#include "src/video.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

std::span<uint8_t> screen() { return pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes); }

// A ".cga" picture, one byte per pixel.
std::vector<uint8_t> picture(uint16_t width, uint16_t height, uint8_t (*pixel)(int x, int y)) {
    std::vector<uint8_t> file = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0x08};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) file.push_back(pixel(x, y));
    return file;
}

TEST(Demo, TheEffectTableHoldsTheEightEffectsByIndex) {
    const EffectUpdate expected[] = {dots_update,         plasma_update, rotozoom_update, mickey_update,
                                     checkerboard_update, hxlogo_update, keftales_update, credits_update};
    ASSERT_EQ(size_t(kEffectCount), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(effects[i], expected[i]) << "index " << i;
}

TEST(Demo, SelectingTheCheckerboardClearsTheScreenNoOtherIndexTouchesIt) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        for (uint8_t index = 0; index < kEffectCount; ++index) {
            for (size_t i = 0; i < kFrameBufferBytes; ++i) screen()[i] = uint8_t(i * 13);
            demo_setEffect(index);
            for (size_t i = 0; i < kFrameBufferBytes; ++i) {
                const uint8_t expected = index == 4 ? (i % 2 ? 0x00 : 0xDE) : uint8_t(i * 13);
                ASSERT_EQ(screen()[i], expected) << "index " << int(index) << " byte " << i;
            }
        }
    });
}

TEST(Demo, TheRevealWritesElevenStepsThroughTheDitherThresholds) {
    DataFolder folder;
    folder.write("logo2.cga", picture(160, 8, [](int x, int y) { return uint8_t(1 + (x + y) % 15); }));
    pc::Machine m(folder.config());
    runProgram(m, [] {
        mem_init();
        file_mountDataPath("data");
        video_init(2);
        demo_init();
        for (size_t i = 1; i < kFrameBufferBytes; i += 2) screen()[i] = 0xFF;
        demo_update(0);
        EXPECT_EQ(screen()[1], 0xFF) << "no step before the reveal is asked for";
        const int thresholds[] = {16, 14, 12, 10, 8, 6, 4, 2, 0, 0, 0};
        for (int step = 0; step < 11; ++step) {
            demo_startDrawLogo();  // asked again every frame, as the fade does: no restart
            demo_update(0);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 160; ++x) {
                    const uint8_t attribute = screen()[size_t(y) * 160 + size_t(x & ~1) + 1];
                    const uint8_t shown = (x & 1) ? attribute & 0x0F : attribute >> 4;
                    const bool visible = dither_mask[(y % 4) * 4 + x % 4] >= thresholds[step];
                    ASSERT_EQ(shown, visible ? 1 + (x + y) % 15 : 0)
                        << "step " << step + 1 << " pixel " << x << "," << y;
                }
            }
            EXPECT_EQ(screen()[8 * 160 + 1], 0xFF) << "below the logo nothing is written";
            EXPECT_EQ(screen()[0], 0xDE) << "character bytes are left alone";
        }
        screen()[1] = 0x77;
        demo_update(0);
        demo_startDrawLogo();
        demo_update(0);
        EXPECT_EQ(screen()[1], 0x77) << "after eleven steps the logo is no longer drawn";
    });
}

// The reveal step comes before the effect's update in the same frame: a
// group-logo picture 80 pixels wide and 100 high has its black rectangle
// redrawn over the left half of the logo in every call of the hold.
TEST(Demo, TheEffectDrawsOverTheRevealStepOfItsFrame) {
    DataFolder folder;
    folder.write("hx_logo.cga", cgaPicture(80, 100, [](int, int) { return 15; }));
    folder.write("logo2.cga", cgaPicture(160, 8, [](int, int) { return 9; }));
    runEffect(folder, [] {
        demo_init();
        for (int call = 1; call <= 471; ++call) demo_update(0);  // call 471: the ninth step, every pixel shown
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 160; ++x) ASSERT_EQ(pixelAt(x, y), x < 80 ? 0 : 9) << "pixel " << x << "," << y;
    });
}

// With the real data: the eight effects' blocks, then the tune's callback,
// then the logo; the fade first; and everything handed back at the end.
TEST(Demo, InitLoadsEveryEffectBeforeTheTuneStartsAndTheLogoAfterDeinitReleasesAll) {
    pc::MachineConfig config;
    config.folder = MERIDOVANTE_SOURCE_DIR;
    pc::Machine m(config);
    struct CallbackWatch : pc::TraceObserver {
        int blocksWhenInstalled = -1;
        void interruptFlag(pc::Time, int depth, bool enabled) override {
            if (depth == 0 && enabled && blocksWhenInstalled < 0 && !timer_callback.isNull())
                blocksWhenInstalled = mem_stats.count;
        }
    } watch;
    m.trace().attach(&watch);
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        video_init(VIDEO_MODE_160X100);
        demo_init();
        // Two plasma tables, the wobble, rotozoom, scroller and checkerboard
        // pictures, the font's record and picture, the group logo.
        EXPECT_EQ(watch.blocksWhenInstalled, 9) << "every effect's data, not yet the overlay logo";
        EXPECT_EQ(mem_stats.count, 10) << "and the overlay logo";
        EXPECT_EQ(demo_currentEffect(), &hxlogo_update);
        demo_deinit();
        EXPECT_EQ(mem_stats.count, 0);
    });
}

TEST(Demo, AMissingOrOversizedLogoIsNotDrawnButTheRevealRunsItsCourse) {
    for (const uint16_t height : {uint16_t(0), uint16_t(101)}) {
        DataFolder folder;
        if (height) folder.write("logo2.cga", picture(160, height, [](int, int) { return uint8_t(9); }));
        pc::Machine m(folder.config());
        runProgram(m, [] {
            mem_init();
            file_mountDataPath("data");
            demo_init();
            for (size_t i = 0; i < kFrameBufferBytes; ++i) screen()[i] = 0x55;
            demo_startDrawLogo();
            for (int step = 0; step < 12; ++step) demo_update(0);
            for (size_t i = 0; i < kFrameBufferBytes; ++i) ASSERT_EQ(screen()[i], 0x55);
        });
    }
}

}  // namespace
