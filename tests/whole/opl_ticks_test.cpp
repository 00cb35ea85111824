// --opl-ticks: the AdLib register writes of --opl-log, each with the timer
// interrupts the program's handler had taken before it (MERIDOV /O's log).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

struct Write {
    unsigned long long tick;
    unsigned reg, value;
};

// Lines "N RR VV": N decimal (a time or a tick count), RR and VV hexadecimal.
std::vector<Write> parse(const std::string& text) {
    std::vector<Write> writes;
    for (const std::string& line : lines(text)) {
        std::istringstream in(line);
        Write w{};
        in >> w.tick >> std::hex >> w.reg >> w.value;
        writes.push_back(w);
    }
    return writes;
}

TEST(OplTicks, TheRegisterLogsWritesWithTheTimerInterruptsBeforeEach) {
    ScratchFolder scratch;
    const BinaryRun run =
        runBinary(MERIDOVANTE_BINARY,
                  {"--headless", "--time", "12:00:00.00", "--frames", "300", "--opl-log", scratch.path("opl.txt"),
                   "--opl-ticks", scratch.path("ticks.txt"), "--summary", scratch.path("summary.txt")},
                  scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(scratch.path("ticks.txt"));
    const std::vector<Write> timed = parse(readFile(scratch.path("opl.txt")));
    const std::vector<Write> ticked = parse(text);
    ASSERT_EQ(ticked.size(), timed.size());
    ASSERT_GT(ticked.size(), 500u);
    for (size_t i = 0; i < ticked.size(); ++i) {
        ASSERT_EQ(ticked[i].reg, timed[i].reg) << "write " << i;
        ASSERT_EQ(ticked[i].value, timed[i].value) << "write " << i;
        if (i) {
            ASSERT_LE(ticked[i - 1].tick, ticked[i].tick) << "write " << i;
        }
    }
    // The replay routine's preparation comes before the timer is hooked, and
    // the tune's first step on the first tick.
    EXPECT_EQ(ticked.front().tick, 0u);
    const auto firstPlayed = std::find_if(ticked.begin(), ticked.end(), [](const Write& w) { return w.tick > 0; });
    ASSERT_NE(firstPlayed, ticked.end());
    EXPECT_EQ(firstPlayed->tick, 1u);
    // The silencing at the end, after the timer let go, counts every tick the
    // program took: all of IRQ 0's, since the BIOS took none before the hook.
    const std::vector<std::string> summary = lines(readFile(scratch.path("summary.txt")));
    const std::string& last = summary.back();
    const unsigned long long irq0 = std::stoull(last.substr(last.find("irq0=") + 5));
    EXPECT_EQ(ticked.back().tick, irq0);
    // Two uppercase hexadecimal digits each, decimal ticks.
    EXPECT_EQ(lines(text).front(), "0 20 00");
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
}

}  // namespace
