// The credits screen: the eighth table entry, with no effect at all.
#include "src/credits.h"

#include <gtest/gtest.h>

#include "src/demo.h"
#include "src/mem.h"
#include "src/video.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

TEST(Credits, IsEntrySevenAndLeavesScreenMemoryAndSequenceAlone) {
    EXPECT_EQ(effects[7], credits_update);
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        mem_init();
        video_init(VIDEO_MODE_160X100);
        const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes);
        for (size_t i = 0; i < kFrameBufferBytes; ++i) screen[i] = uint8_t(i * 29);
        demo_setEffect(7);
        credits_init();
        for (int call = 0; call < 100; ++call) credits_update(uint16_t(call));
        EXPECT_EQ(mem_stats.count, 0) << "nothing allocated";
        credits_deinit();
        EXPECT_EQ(demo_currentEffect(), effects[7]) << "the sequence would stop here";
        for (size_t i = 0; i < kFrameBufferBytes; ++i) ASSERT_EQ(screen[i], uint8_t(i * 29)) << i;
    });
}

}  // namespace
