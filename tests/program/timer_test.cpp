// The 50 Hz timer: programming, chaining to the BIOS, acknowledging, tick reads.
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "src/timer.h"
#include "src/timera.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// Per tick: whether the handler jumped to the BIOS, and how many EOIs were sent.
struct TickLog : pc::TraceObserver {
    std::vector<bool> chained;
    std::vector<int> eois;
    void irqDelivered(pc::Time, int line, uint8_t) override {
        if (line != 0) return;
        chained.push_back(false);
        eois.push_back(0);
    }
    void farTransfer(pc::Time, int, pc::FarPtr, bool jump) override {
        if (jump && !chained.empty()) chained.back() = true;
    }
    void portWrite(pc::Time, int depth, uint16_t port, uint8_t value, bool) override {
        if (port == 0x20 && value == 0x20 && depth > 0 && !eois.empty()) ++eois.back();
    }
};

TEST(Timer, ProgramsTheRateGeneratorWith23863) {
    pc::Machine m(pc::MachineConfig{});
    PortLog log;
    m.trace().attach(&log);
    runProgram(m, [] { timer_init(); });
    EXPECT_EQ(timer_divider, 23863);
    std::vector<uint8_t> pit;
    for (const auto& a : log.accesses)
        if (a.write && (a.port == 0x43 || a.port == 0x40)) pit.push_back(a.value);
    EXPECT_EQ(pit, (std::vector<uint8_t>{0x34, 0x37, 0x5D}));
    EXPECT_EQ(m.memory().vector(0x08), m.cpu().addressOf(timer_handler, "timer_handler"));
}

TEST(Timer, ChainsToTheBios23863TimesIn65536TicksNeverOnAdjacentTicks) {
    pc::Machine m(pc::MachineConfig{});
    TickLog ticks;
    uint32_t biosBefore = 0;
    runProgram(m, [&] {
        timer_init();
        biosBefore = m.bios().tickCount();
        m.trace().attach(&ticks);
        while (ticks.chained.size() < 65536) m.advanceTo(m.scheduler().now() + seconds(1));
        m.trace().detach(&ticks);
    });
    ticks.chained.resize(65536);
    int chains = 0;
    for (size_t i = 0; i < ticks.chained.size(); ++i) {
        chains += ticks.chained[i];
        if (i > 0) {
            EXPECT_FALSE(ticks.chained[i] && ticks.chained[i - 1]) << "ticks " << i << " and " << i + 1;
        }
    }
    EXPECT_EQ(chains, 23863);
    EXPECT_FALSE(ticks.chained[0] || ticks.chained[1]);
    EXPECT_TRUE(ticks.chained[2]) << "the first chain is on the third tick";
    for (size_t i = 0; i < 65536; ++i) ASSERT_EQ(ticks.eois[i], 1) << "tick " << i + 1;
    EXPECT_GE(m.bios().tickCount() - biosBefore, 23863u);
}

TEST(Timer, CallbackRunsOnEveryTickWithInterruptsOff) {
    static int calls = 0;
    static bool interruptsSeen = false;
    static bool acknowledgedSeen = false;
    pc::Machine m(pc::MachineConfig{});
    const pc::FarPtr atOffsetZero{0x2345, 0x0000};
    m.cpu().define(atOffsetZero, "callback", [&](pc::Regs&) {
        ++calls;
        interruptsSeen |= m.cpu().interruptsEnabled();
        acknowledgedSeen |= (m.pic().isr() & 0x01) == 0;  // the tick is still in service
    });
    runProgram(m, [&] {
        timer_init();
        m.advanceTo(m.scheduler().now() + seconds(1));
        EXPECT_EQ(calls, 0) << "no callback installed: the handler only counts";
        timer_setCallback(atOffsetZero);  // offset 0, segment not 0: still a callback
        const uint32_t before = timer_getTicks();
        m.advanceTo(m.scheduler().now() + seconds(2));
        EXPECT_EQ(uint32_t(calls), timer_getTicks() - before);
    });
    EXPECT_EQ(calls, 100);
    EXPECT_FALSE(interruptsSeen);
    EXPECT_FALSE(acknowledgedSeen) << "the callback runs before the end of interrupt";
}

// The handler hands ticks to whatever vector 8 held at timer_init, and
// timer_deinit puts exactly that back, not the BIOS's address.
TEST(Timer, ChainsToAndRestoresThePreviousHandlerFoundAtInit) {
    static int previousCalls = 0;
    pc::Machine m(pc::MachineConfig{});
    const pc::FarPtr previous{0x3456, 0x0010};
    m.cpu().define(previous, "previous timer handler", [](pc::Regs&) {
        ++previousCalls;
        pc::outp(0x20, 0x20);
    });
    runProgram(m, [&] {
        setVector(0x08, previous);
        timer_init();
        const uint32_t start = timer_getTicks();
        while (timer_getTicks() - start < 65) m.advanceTo(m.scheduler().now() + seconds(0.01));
        timer_deinit();
        EXPECT_EQ(timer_getTicks() - start, 65u);
    });
    EXPECT_EQ(previousCalls, 23) << "65 ticks from an accumulator of 0: 65 x 23863 / 65536, rounded down";
    EXPECT_EQ(m.memory().vector(0x08), previous);
}

TEST(Timer, UpdateCountsTicksSinceTheLastCallAcrossTheWrap) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        timer_init();
        timer_frameCount = 0xFFFFFFF0u;
        timer_start();
        m.advanceTo(m.scheduler().now() + seconds(1));
        EXPECT_EQ(timer_update(), 50u) << "the first update counts from timer_start";
        EXPECT_EQ(timer_update(), 0u);
        EXPECT_LT(timer_getTicks(), 0x100u) << "the count wrapped";
        EXPECT_EQ(timer_getElapsedTicks(), 50u);
    });
}

TEST(Timer, DeinitRestoresTheBiosRateAndVectorAndIsHarmlessTwiceOrFirst) {
    pc::Machine m(pc::MachineConfig{});
    PortLog log;
    m.trace().attach(&log);
    runProgram(m, [&] {
        timer_deinit();
        EXPECT_TRUE(log.accesses.empty()) << "before timer_init: nothing at all";
        timer_init();
        timer_deinit();
        timer_deinit();
    });
    EXPECT_EQ(m.memory().vector(0x08), pc::Bios::kTimerHandler);
    const auto pit = log.writesTo(0x40);
    ASSERT_GE(pit.size(), 2u);
    EXPECT_EQ(pit[pit.size() - 2].value, 0);
    EXPECT_EQ(pit.back().value, 0);
    EXPECT_EQ(m.pit().channel0Reload(), 65536u);
    EXPECT_EQ(m.pit().channel0Mode(), 2);
}

}  // namespace
