// Whole runs of the binary: the closing text, what the trace shows, the fatal path.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

TEST(WholeRun, EscapeAfter300FramesRestoresEverythingAndPrintsTheClosingText) {
    ScratchFolder scratch;
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY,
                                    {"--headless", "--frames", "300", "--time", "12:00:00.00", "--trace",
                                     scratch.path("trace.txt"), "--summary", scratch.path("summary.txt")},
                                    scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kClosingText);
    EXPECT_EQ(lines(readFile(scratch.path("summary.txt"))).size(), 301u) << "frames 0 to 300";

    const std::vector<std::string> events = hooksAndTimer(readFile(scratch.path("trace.txt")));
    ASSERT_EQ(events.size(), 10u);
    // Start-up: vector 8 to the demo's handler, the 50 Hz count, vector 9.
    EXPECT_EQ(events[0], "vector 08h F000:FEA5 -> 0711:0010");
    EXPECT_EQ(events[1], "out 043h, 34h");
    EXPECT_EQ(events[2], "out 040h, 37h");
    EXPECT_EQ(events[3], "out 040h, 5Dh");
    EXPECT_EQ(events[4].substr(0, 29), "vector 09h F000:E987 -> 0711:");
    // Shut-down: keyboard first, then the timer with count 0 and its vector.
    EXPECT_EQ(events[5].substr(0, 10), "vector 09h");
    EXPECT_EQ(events[5].substr(events[5].size() - 9), "F000:E987");
    EXPECT_EQ(events[6], "out 043h, 34h");
    EXPECT_EQ(events[7], "out 040h, 00h");
    EXPECT_EQ(events[8], "out 040h, 00h");
    EXPECT_EQ(events[9], "vector 08h 0711:0010 -> F000:FEA5");
}

TEST(WholeRun, TooLittleMemoryForTheFarBlocksEndsWithTheFatalLine) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.root() / "data");
    std::ofstream(scratch.root() / "data" / "morvenda.rad", std::ios::binary) << std::string(60000, 'x');
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY,
                                    {"--headless", "--time", "12:00:00.00", "--conventional-kb", "160", "--dir",
                                     scratch.root().string(), "--trace", scratch.path("trace.txt")},
                                    scratch);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP\n");
    const std::string trace = readFile(scratch.path("trace.txt"));
    // Text mode back: the last mode set is 03h.
    const size_t lastModeSet = trace.rfind("int 10h ax=00");
    ASSERT_NE(lastModeSet, std::string::npos);
    EXPECT_EQ(trace.substr(lastModeSet, 17), "int 10h ax=0003 b");
    // Nothing was hooked yet when the tune failed to load.
    EXPECT_TRUE(hooksAndTimer(trace).empty());
}

TEST(WholeRun, TwoRunsWithTheSameOptionsAreIdentical) {
    ScratchFolder scratch;
    auto once = [&](const std::string& tag) {
        return runBinary(MERIDOVANTE_BINARY,
                         {"--headless", "--frames", "200", "--time", "12:00:00.00", "--wav", scratch.path(tag + ".wav"),
                          "--summary", scratch.path(tag + ".txt"), "--screenshot", "150:" + scratch.path(tag + ".png"),
                          "--dump-vram", "150:" + scratch.path(tag + ".bin")},
                         scratch);
    };
    ASSERT_EQ(once("a").status, 0);
    ASSERT_EQ(once("b").status, 0);
    for (const char* ext : {".wav", ".txt", ".png", ".bin"}) {
        const std::string a = readFile(scratch.path(std::string("a") + ext));
        EXPECT_FALSE(a.empty()) << ext;
        EXPECT_EQ(a, readFile(scratch.path(std::string("b") + ext))) << ext;
    }
}

TEST(WholeRun, BadOptionsAreOneLineAndStatus2) {
    ScratchFolder scratch;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--adapter", "hercules"},
                                                 {"--frames", "0"},
                                                 {"--time", "25:00:00.00"},
                                                 {"--bogus"},
                                                 {"--frames"}}) {
        const BinaryRun run = runBinary(MERIDOVANTE_BINARY, args, scratch);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
