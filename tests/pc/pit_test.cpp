// 8253 channel 0 and the BIOS tick, measured on the virtual clock.
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

uint32_t g_ticks = 0;
uint16_t g_accumulator = 0;
pc::FarPtr g_bios;

void countAndAcknowledge() {
    ++g_ticks;
    pc::outp(0x20, 0x20);
}

void countWithoutAcknowledge() { ++g_ticks; }

// Counts, then hands the tick to the BIOS at the BIOS's own rate.
void countAndChain() {
    ++g_ticks;
    const uint32_t sum = uint32_t(g_accumulator) + 23863;
    g_accumulator = uint16_t(sum);
    if (sum > 0xFFFF) {
        pc::jumpFar(g_bios);
        return;
    }
    pc::outp(0x20, 0x20);
}

void hookTimer(pc::Routine routine) {
    pc::Regs r;
    r.ax = 0x3508;
    pc::int86(0x21, r);
    g_bios = pc::FarPtr{r.es, r.bx};
    setVector(0x08, pc::farAddressOf(routine, "test handler"));
}

// The counters start at zero in every test, however the tests are run.
class Pit : public ::testing::Test {
protected:
    void SetUp() override {
        g_ticks = 0;
        g_accumulator = 0;
    }
};

void programRate(uint8_t control, uint16_t count) {
    pc::outp(0x43, control);
    pc::outp(0x40, uint8_t(count));
    pc::outp(0x40, uint8_t(count >> 8));
}

TEST_F(Pit, Count23863InMode2Gives50HzOverAVirtualMinute) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        hookTimer(countAndAcknowledge);
        programRate(0x34, 23863);
        g_ticks = 0;
        const pc::Time start = m.scheduler().now();
        m.advanceTo(start + seconds(60));
    });
    // 60 s x 1,193,181.8 Hz / 23863 = 3000.08 edges.
    EXPECT_EQ(g_ticks, 3000u);
}

TEST_F(Pit, BiosRateIs18Point2Hz) {
    pc::Machine m(pc::MachineConfig{});
    const uint32_t before = m.bios().tickCount();
    runProgram(m, [&] { m.advanceTo(seconds(60)); });
    // 60 s x 1,193,181.8 / 65536 = 1092.4 ticks.
    EXPECT_EQ(m.bios().tickCount() - before, 1092u);
}

// The day's last tick turns the count back to 0 and sets the midnight flag
// at 0040:0070, and the DOS clock reads just after midnight.
TEST_F(Pit, TheBiosCountRollsOverAtMidnight) {
    pc::MachineConfig config;
    config.startHundredths = 23 * 360000 + 59 * 6000 + 59 * 100 + 90;  // 23:59:59.90
    pc::Machine m(config);
    EXPECT_EQ(m.memory().read8(0x470), 0);
    pc::Regs clock;
    runProgram(m, [&] {
        m.advanceTo(seconds(1));
        clock.setAh(0x2C);
        pc::int86(0x21, clock);
    });
    EXPECT_LT(m.bios().tickCount(), 19u);
    EXPECT_EQ(m.memory().read8(0x470), 1);
    EXPECT_EQ(clock.ch(), 0);
    EXPECT_EQ(clock.cl(), 0);
    EXPECT_LE(clock.dh(), 1);
}

TEST_F(Pit, ChainingAtTheAccumulatorsCarryKeepsTheBiosClock) {
    pc::Machine m(pc::MachineConfig{});
    uint32_t biosBefore = 0;
    runProgram(m, [&] {
        hookTimer(countAndChain);
        programRate(0x34, 23863);
        biosBefore = m.bios().tickCount();
        m.advanceTo(m.scheduler().now() + seconds(60));
    });
    EXPECT_EQ(g_ticks, 3000u);
    // The BIOS sees 23863 of every 65536 ticks: 3000 x 23863 / 65536 = 1092.4.
    EXPECT_EQ(m.bios().tickCount() - biosBefore, 1092u);
}

TEST_F(Pit, NoTickArrivesWhileTheLastIsUnacknowledged) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        hookTimer(countWithoutAcknowledge);
        programRate(0x34, 23863);
        m.advanceTo(m.scheduler().now() + seconds(1));
    });
    EXPECT_EQ(g_ticks, 1u);
    EXPECT_EQ(m.pic().isr() & 1, 1);
    EXPECT_EQ(m.pic().irr() & 1, 1) << "the next edge waits as a request";
}

TEST_F(Pit, AControlWordStopsTheCounterUntilItsCount) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        hookTimer(countAndAcknowledge);
        pc::outp(0x43, 0x34);
        m.advanceTo(m.scheduler().now() + seconds(1));
        EXPECT_EQ(g_ticks, 0u);
        pc::outp(0x40, 0x37);
        m.advanceTo(m.scheduler().now() + seconds(1));
        EXPECT_EQ(g_ticks, 0u) << "half a count does not start it";
        pc::outp(0x40, 0x5D);
        m.advanceTo(m.scheduler().now() + seconds(1));
        EXPECT_EQ(g_ticks, 50u);
    });
}

TEST_F(Pit, ANewCountWithoutControlWordWaitsForTheEndOfThePeriod) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        hookTimer(countAndAcknowledge);
        programRate(0x34, 0);  // 65536: 54.9 ms
        const pc::Time start = m.scheduler().now();
        m.advanceTo(start + seconds(0.010));
        pc::outp(0x40, 0x37);
        pc::outp(0x40, 0x5D);  // 20 ms, from the next period on
        m.advanceTo(start + seconds(0.050));
        EXPECT_EQ(g_ticks, 0u);
        m.advanceTo(start + seconds(0.056));
        EXPECT_EQ(g_ticks, 1u);
        m.advanceTo(start + seconds(0.056 + 0.020));
        EXPECT_EQ(g_ticks, 2u);
    });
}

TEST_F(Pit, LatchedCountReadsBackLowThenHigh) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        pc::cli();
        programRate(0x34, 1000);
        const pc::Time start = m.scheduler().now();
        m.advanceTo(start + 300 * pc::Pit::kInputDivider);
        pc::outp(0x43, 0x00);
        const uint8_t lo = pc::inp(0x40);
        const uint8_t hi = pc::inp(0x40);
        const int count = lo | (hi << 8);
        EXPECT_GE(count, 690);
        EXPECT_LE(count, 702);
    });
}

}  // namespace
