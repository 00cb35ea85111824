// The whole sequence: the demo ends by itself after its last effect.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

bool allBlackCells(const std::string& vram) {
    if (vram.size() < 16000) return false;
    for (size_t i = 0; i < 16000; ++i)
        if (uint8_t(vram[i]) != (i % 2 ? 0x00 : 0xDE)) return false;
    return true;
}

// The checkerboard's band after `steps` scroll steps: screen column x shows
// board column x + 2 steps, 8 x 8 squares, yellow (14) and brown (6).
bool showsBoard(const std::string& vram, int steps) {
    if (vram.size() < 16000) return false;
    for (int y = 84; y < 100; ++y) {
        for (int x = 0; x < 160; x += 2) {
            const uint8_t colour = (((x + 2 * steps) / 8) + (y - 84) / 8) % 2 == 0 ? 14 : 6;
            if (uint8_t(vram[size_t(y * 160 + x)]) != 0xDE || uint8_t(vram[size_t(y * 160 + x + 1)]) != (colour * 17))
                return false;
        }
    }
    return true;
}

// 718 + 1281 + 200 + 352 + 248 + 165 + 2725 = 5689 frames. The rotozoom's
// last frame, 2964, hands over to the checkerboard, which clears the screen;
// the checkerboard draws its board in 2965 and ends the demo in its call 2725.
TEST(SecondHalf, TheSequenceRunsItsFramesAndEndsByItself) {
    ScratchFolder scratch;
    std::vector<std::string> arguments = {"--headless",
                                          "--time",
                                          "12:00:00.00",
                                          "--dir",
                                          MERIDOVANTE_SOURCE_DIR,
                                          "--summary",
                                          scratch.path("summary.txt")};
    for (const char* frame : {"2964", "2965", "5689"}) {
        arguments.push_back("--dump-vram");
        arguments.push_back(std::string(frame) + ":" + scratch.path(std::string(frame) + ".bin"));
    }
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY, arguments, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kClosingText);
    const std::vector<std::string> summary = lines(readFile(scratch.path("summary.txt")));
    ASSERT_EQ(summary.size(), 5690u) << "the start-up's retrace and frames 1 to 5689";
    EXPECT_EQ(summary.back().rfind("frame 5689 ", 0), 0u) << summary.back();

    EXPECT_TRUE(allBlackCells(readFile(scratch.path("2964.bin"))));
    EXPECT_TRUE(showsBoard(readFile(scratch.path("2965.bin")), 0));
    EXPECT_TRUE(showsBoard(readFile(scratch.path("5689.bin")), 2725 - 8));
}

}  // namespace
