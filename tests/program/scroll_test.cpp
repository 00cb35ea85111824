// The two block moves on the 160x100 frame buffer.
#include <gtest/gtest.h>

#include "src/mem.h"
#include "src/scrollh.h"
#include "src/scrollv.h"
#include "tests/support/frame_buffer.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// Every byte of the screen different from its neighbours: cell index and half.
std::vector<uint8_t> numberedScreen() {
    std::vector<uint8_t> s(16000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t((i / 2) * 5 + (i & 1) * 128 + i / 512);
    return s;
}

void run(const std::function<void()>& body) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        mem_init();
        body();
    });
}

TEST(ScrollHorizontal, RowsFromYMoveOneCellLeftAndTheLastCellStays) {
    for (uint16_t y : {uint16_t(0), uint16_t(84), uint16_t(99), uint16_t(100), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(y);
        run([y] {
            const auto old = numberedScreen();
            loadFrameBuffer(old);
            scroll_horizontal(y);
            auto expected = old;
            for (size_t row = y; row < 100; ++row) {
                const size_t at = row * 160;
                std::copy(old.begin() + long(at + 2), old.begin() + long(at + 160), expected.begin() + long(at));
            }
            EXPECT_EQ(frameBufferBytes(), expected);
        });
    }
}

TEST(ScrollVertical, SourceRowsFillTheScreenFromRowY) {
    run([] {
        const pc::FarPtr source = mem_fmalloc(16000);
        auto src = pc::bytes(source, 16000);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 11 + i / 300);
        const std::vector<uint8_t> picture(src.begin(), src.end());

        scroll_vertical_setSource(source);
        EXPECT_EQ(scroll_source, source);
        for (uint16_t y : {uint16_t(0), uint16_t(37), uint16_t(99), uint16_t(100), uint16_t(0xFFFF)}) {
            SCOPED_TRACE(y);
            const auto old = numberedScreen();
            loadFrameBuffer(old);
            auto expected = old;
            if (y < 100) std::copy(picture.begin(), picture.begin() + (100 - y) * 160, expected.begin() + y * 160);
            scroll_vertical(y);
            EXPECT_EQ(frameBufferBytes(), expected);
            scroll_vertical(y);
            EXPECT_EQ(frameBufferBytes(), expected) << "each call starts again at the first source row";
        }
    });
}

TEST(ScrollVertical, WithoutASourceNothingIsCopied) {
    run([] {
        const auto old = numberedScreen();
        loadFrameBuffer(old);
        EXPECT_TRUE(scroll_source.isNull()) << "null at load";
        scroll_vertical(0);
        EXPECT_EQ(frameBufferBytes(), old);
        scroll_vertical_setSource(pc::FarPtr{});
        scroll_vertical(0);
        EXPECT_EQ(frameBufferBytes(), old);
    });
}

}  // namespace
