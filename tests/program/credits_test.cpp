// The credits screen: the eighth table entry, with no effect at all.
#include "src/credits.h"

#include <gtest/gtest.h>

#include "src/demo.h"
#include "src/mem.h"
#include "src/video.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

TEST(Credits, IsEntrySevenAndLeavesScreenMemoryAndSequenceAlone) {
    EXPECT_EQ(effects[7], credits_update);
    DataFolder folder;
    runEffect(folder, [] {
        const std::span<uint8_t> screen = frameBuffer();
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
