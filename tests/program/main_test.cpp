// The program's lifecycle: start-up and shut-down order, the main loop, the closing text.
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "src/main.h"
#include "src/random.h"
#include "src/timer.h"
#include "src/util.h"
#include "tests/support/closing_text.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// What happened, in order: vector changes, PIT writes, mode sets, the 2Ch read, printed text.
struct Story : pc::TraceObserver {
    std::vector<std::string> events;
    pc::Regs timeOfDay;
    const pc::Cpu* cpu = nullptr;
    void vectorChanged(pc::Time, uint8_t vector, pc::FarPtr, pc::FarPtr to) override {
        char text[32];
        std::snprintf(text, sizeof text, "vector %02X %s", vector,
                      (to == pc::Bios::kTimerHandler || to == pc::Bios::kKeyboardHandler) ? "bios" : "ours");
        events.push_back(text);
    }
    void portWrite(pc::Time, int depth, uint16_t port, uint8_t value, bool) override {
        if (depth == 0 && (port == 0x40 || port == 0x43)) events.push_back("pit " + std::to_string(value));
        if (depth == 0 && port == 0x388 && (events.empty() || events.back() != "opl")) events.push_back("opl");
    }
    void farTransfer(pc::Time, int, pc::FarPtr target, bool jump) override {
        if (!jump && cpu && cpu->nameAt(target) == "PlayMusic") events.push_back("play");
    }
    void softwareInterrupt(pc::Time, int, uint8_t n, const pc::Regs& in, const pc::Regs& out) override {
        if (n == 0x10 && in.ah() == 0x00) events.push_back("mode " + std::to_string(in.al()));
        if (n == 0x21 && in.ah() == 0x2C) {
            timeOfDay = out;
            events.push_back("time");
        }
    }
};

struct DemoRun {
    int status;
    std::string printed;
    uint64_t framesObserved;
};

DemoRun runMain(pc::Machine& m, Story* story = nullptr) {
    OutputCapture out(m);
    if (story) {
        story->cpu = &m.cpu();
        m.trace().attach(story);
        auto previous = m.hooks().standardOutput;
        m.hooks().standardOutput = [story, previous](std::string_view s) {
            story->events.push_back("print");
            previous(s);
        };
    }
    const int status = m.run([] { return int(meridovante::main()); });
    return DemoRun{status, out.text, m.framesObserved()};
}

TEST(Main, EscapeEndsTheRunWithTheClosingTextAfterEverythingIsRestored) {
    DataFolder folder;
    pc::Machine m(folder.config());
    Story story;
    pressEscapeAfterFrame(m, 299);
    const DemoRun run = runMain(m, &story);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.printed, kClosingText);
    EXPECT_EQ(run.framesObserved, 301u) << "frame 0 in the start-up, then frames 1 to 300";

    std::vector<std::string> vectors, order;
    for (const std::string& e : story.events) {
        if (e.rfind("vector", 0) == 0) vectors.push_back(e);
        if (e.rfind("pit", 0) != 0) order.push_back(e);
    }
    EXPECT_EQ(vectors,
              (std::vector<std::string>{"vector 08 ours", "vector 09 ours", "vector 09 bios", "vector 08 bios"}));
    // The tune is driven until the timer lets go of vector 8, and silenced only after that.
    const auto timerBack = std::find(story.events.begin(), story.events.end(), "vector 08 bios");
    const auto keyboardBack = std::find(story.events.begin(), story.events.end(), "vector 09 bios");
    EXPECT_NE(std::find(story.events.begin(), keyboardBack, "play"), keyboardBack) << "the tune was played";
    EXPECT_EQ(std::find(timerBack, story.events.end(), "play"), story.events.end());
    EXPECT_EQ(std::find(keyboardBack, timerBack, "opl"), timerBack);
    EXPECT_NE(std::find(timerBack, story.events.end(), "opl"), story.events.end()) << "the card is silenced";
    // The timer's last words are count 0 (65536): the BIOS rate.
    std::vector<std::string> pit;
    for (const std::string& e : story.events)
        if (e.rfind("pit", 0) == 0) pit.push_back(e);
    ASSERT_GE(pit.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(pit.end() - 3, pit.end()),
              (std::vector<std::string>{"pit 52", "pit 0", "pit 0"}));
    // Text mode comes back before the first line is printed.
    const auto lastMode = std::find(order.rbegin(), order.rend(), "mode 3");
    const auto firstPrint = std::find(order.rbegin(), order.rend(), "print");
    EXPECT_TRUE(lastMode != order.rend() && firstPrint != order.rend());
    EXPECT_GT(lastMode - order.rbegin(), firstPrint - order.rbegin() + 3);
    EXPECT_EQ(m.memory().vector(0x08), pc::Bios::kTimerHandler);
    EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
}

TEST(Main, TheSeedIsTheTimeOfDayAfterLoading) {
    DataFolder folder;
    pc::MachineConfig config = folder.config();
    // 00:01:37.05, a time the BIOS tick count can show (tick 1767), so that
    // the seconds and the hundredths both count; the loading takes less than
    // one BIOS tick.
    config.startHundredths = 1 * 6000 + 37 * 100 + 5;
    pc::Machine m(config);
    Story story;
    pressEscapeAfterFrame(m, 1);
    runMain(m, &story);
    ASSERT_EQ(story.timeOfDay.dh(), 37);
    ASSERT_EQ(story.timeOfDay.dl(), 5);
    EXPECT_EQ(g_seed, 0x2505) << "seconds in the high byte, hundredths in the low";
    // After the keyboard is hooked, so every load is done.
    const auto time = std::find(story.events.begin(), story.events.end(), "time");
    const auto hook = std::find(story.events.begin(), story.events.end(), "vector 09 ours");
    EXPECT_LT(hook, time);
    EXPECT_EQ(std::count(story.events.begin(), story.events.end(), "time"), 1);
}

// Ticks counted while init still runs are handed to no effect: the first
// frame's count starts at timer_start.
TEST(Main, TheFirstTickCountStartsAtTimerStart) {
    struct SlowClock : pc::TraceObserver {
        pc::Machine* m;
        void softwareInterrupt(pc::Time now, int, uint8_t n, const pc::Regs& in, const pc::Regs&) override {
            // The time-of-day read, the last step of init, takes a second.
            if (n == 0x21 && in.ah() == 0x2C) m->advanceTo(now + seconds(1));
        }
    };
    DataFolder folder;
    pc::Machine m(folder.config());
    SlowClock slow;
    slow.m = &m;
    m.trace().attach(&slow);
    pressEscapeAfterFrame(m, 1);
    const DemoRun run = runMain(m);
    ASSERT_EQ(run.framesObserved, 3u);
    EXPECT_GE(timer_getTicks(), 50u) << "the timer ran through the slow second";
    EXPECT_LE(timer_getElapsedTicks(), 2u) << "two frames' worth of ticks, not the second before them";
}

// exit_demo does not cut its iteration short: the frame is presented, and
// the loop ends at the next top without another iteration.
TEST(Main, ExitDemoEndsTheLoopAfterTheFrameItWasCalledIn) {
    DataFolder folder;
    pc::Machine m(folder.config());
    m.hooks().frameObserved = [](uint64_t n) {
        if (n == 10) exit_demo();  // inside iteration 10's video_present
    };
    const DemoRun run = runMain(m);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.printed, kClosingText);
    EXPECT_EQ(run.framesObserved, 11u) << "frame 0 in the start-up, then frames 1 to 10";
    EXPECT_EQ(m.memory().vector(0x08), pc::Bios::kTimerHandler);
    EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
}

TEST(Main, EscapeHeldThroughTheLoadingEndsAfterTheFirstFrame) {
    struct PressWhenHooked : pc::TraceObserver {
        pc::Machine* m;
        std::vector<uint8_t> bytes;
        void vectorChanged(pc::Time, uint8_t v, pc::FarPtr, pc::FarPtr to) override {
            if (v == 9 && to != pc::Bios::kKeyboardHandler) m->keyboard().queue(bytes);
        }
    };
    for (const bool release : {false, true}) {
        DataFolder folder;
        pc::MachineConfig config = folder.config();
        // Loading takes almost no virtual time here: let both bytes arrive during it.
        config.keyboardByteTime = 1;
        pc::Machine m(config);
        PressWhenHooked press;
        press.m = &m;
        press.bytes = release ? std::vector<uint8_t>{0x01, 0x81} : std::vector<uint8_t>{0x01};
        m.trace().attach(&press);
        if (release) pressEscapeAfterFrame(m, 19);
        const DemoRun run = runMain(m);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.printed, kClosingText);
        EXPECT_EQ(run.framesObserved, release ? 21u : 2u) << (release ? "pressed and released: nothing" : "held");
    }
}

TEST(Main, UtilShutdownBeforeVideoTouchesNeitherScreenNorVectors) {
    pc::Machine m(pc::MachineConfig{});
    Story story;
    m.trace().attach(&story);
    runProgram(m, [] { util_shutdown(); });
    EXPECT_TRUE(story.events.empty());
}

TEST(Main, DosboxIsTheOemNumberFFh) {
    // With AL = 01h DOS 5 answers another question in BH: the query must be AX = 3000h.
    struct VersionQueries : pc::TraceObserver {
        std::vector<uint16_t> ax;
        void softwareInterrupt(pc::Time, int, uint8_t n, const pc::Regs& in, const pc::Regs&) override {
            if (n == 0x21 && in.ah() == 0x30) ax.push_back(in.ax);
        }
    };
    for (const auto& [oem, answer] : {std::pair{0xFF, 1}, std::pair{0x00, 0}, std::pair{0xFD, 0}}) {
        pc::MachineConfig config;
        config.dosOemNumber = uint8_t(oem);
        pc::Machine m(config);
        VersionQueries queries;
        m.trace().attach(&queries);
        const int expected = answer;
        runProgram(m, [&] { EXPECT_EQ(util_isDosbox(), expected); });
        EXPECT_EQ(queries.ax, std::vector<uint16_t>{0x3000});
    }
}

// One frame per retrace on every adapter, and the ticks handed on add up.
class MainLoopPace : public ::testing::TestWithParam<std::pair<pc::AdapterKind, double>> {};

TEST_P(MainLoopPace, SixHundredFramesTakeSixHundredRetraces) {
    const auto [adapter, seconds600] = GetParam();
    DataFolder folder;
    pc::MachineConfig config = folder.config();
    config.adapter = adapter;
    pc::Machine m(config);
    std::vector<pc::Time> frameTimes;
    m.hooks().frameObserved = [&](uint64_t) { frameTimes.push_back(m.scheduler().now()); };
    pressEscapeAfterFrame(m, 599);
    const DemoRun run = runMain(m);
    ASSERT_EQ(run.framesObserved, 601u);
    // Every iteration takes exactly one retrace: frames 1 to 600 are one period apart.
    const double period = seconds600 / 600;
    for (size_t n = 2; n <= 600; ++n)
        ASSERT_NEAR(pc::toSeconds(frameTimes[n] - frameTimes[n - 1]), period, 1e-6) << "frame " << n;
    EXPECT_NEAR(pc::toSeconds(frameTimes[600] - frameTimes[0]), seconds600, period + 1e-6)
        << "frame 0 comes from the start-up, one retrace before the loop or two if the loading takes longer";
    // The loop's first update is right after timer_start; its last, just after frame 599.
    const double loopSeconds = pc::toSeconds(frameTimes[599] - frameTimes[0]);
    EXPECT_NEAR(double(timer_getElapsedTicks()), loopSeconds * 50.0013, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, MainLoopPace,
                         ::testing::Values(std::pair{pc::AdapterKind::Vga, 600 / 70.086},
                                           std::pair{pc::AdapterKind::Cga, 600 / 59.923}),
                         [](const auto& param) { return std::string(pc::adapterName(param.param.first)); });

}  // namespace
