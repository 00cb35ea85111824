// DOS services: vectors, time of day, version, the memory arena.
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/layout.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

pc::Regs dos(pc::Regs r) {
    pc::int86(0x21, r);
    return r;
}

pc::Regs allocate(uint16_t paragraphs) {
    pc::Regs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    return dos(r);
}

pc::Regs release(uint16_t segment) {
    pc::Regs r;
    r.ax = 0x4900;
    r.es = segment;
    return dos(r);
}

TEST(Dos, AllocationFailsWithCarryErrorEightAndTheLargestBlock) {
    pc::MachineConfig config;
    config.conventionalKb = 256;  // arena from 2711h to 4000h
    pc::Machine m(config);
    runProgram(m, [&] {
        const uint16_t free = uint16_t(0x4000 - pc::layout::kArenaSegment - 1);
        const pc::Regs tooMuch = allocate(0xFFFF);
        EXPECT_TRUE(tooMuch.carry);
        EXPECT_EQ(tooMuch.ax, 8);
        EXPECT_EQ(tooMuch.bx, free);

        const pc::Regs a = allocate(0x100);
        ASSERT_FALSE(a.carry);
        EXPECT_EQ(a.ax, pc::layout::kArenaSegment + 1) << "the block follows its control block";
        const pc::Regs rest = allocate(0xFFFF);
        EXPECT_EQ(rest.bx, free - 0x101) << "a control block takes a paragraph";
    });
}

TEST(Dos, FreedNeighboursMergeAgain) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        const uint16_t largest = m.dos().largestFreeBlock();
        const pc::Regs a = allocate(0x200), b = allocate(0x300), c = allocate(0x10);
        ASSERT_FALSE(a.carry || b.carry || c.carry);
        EXPECT_FALSE(release(a.ax).carry);
        EXPECT_FALSE(release(b.ax).carry);
        const pc::Regs big = allocate(0x501);
        ASSERT_FALSE(big.carry);
        EXPECT_EQ(big.ax, a.ax) << "first fit takes the merged hole";
        EXPECT_FALSE(release(big.ax).carry);
        EXPECT_FALSE(release(c.ax).carry);
        EXPECT_EQ(allocate(0xFFFF).bx, largest);
    });
}

TEST(Dos, ReleasingSomethingThatIsNoBlockFails) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        const pc::Regs r = release(0x5123);
        EXPECT_TRUE(r.carry);
        EXPECT_EQ(r.ax, 9);
    });
}

TEST(Dos, ABrokenChainReportsError7) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        const pc::Regs a = allocate(0x10);
        pc::pokeb(pc::FarPtr{uint16_t(a.ax - 1), 0}, 'X');
        const pc::Regs r = allocate(0x10);
        EXPECT_TRUE(r.carry);
        EXPECT_EQ(r.ax, 7);
    });
}

TEST(Dos, TimeOfDayComesFromTheBiosTickCount) {
    pc::MachineConfig config;
    config.startHundredths = ((12 * 60 + 34) * 60 + 56) * 100 + 78;
    pc::Machine m(config);
    runProgram(m, [&] {
        pc::Regs r;
        r.ax = 0x2C00;
        r = dos(r);
        EXPECT_EQ(r.ch(), 12);
        EXPECT_EQ(r.cl(), 34);
        EXPECT_EQ(r.dh(), 56);
        EXPECT_NEAR(r.dl(), 78, 3) << "DOS sees whole ticks of 5.49 hundredths";
        m.advanceTo(m.scheduler().now() + seconds(10));
        r.ax = 0x2C00;
        r = dos(r);
        EXPECT_EQ(r.dh(), 6);
    });
}

TEST(Dos, VersionReportsTheConfiguredOem) {
    for (uint8_t oem : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0xFD)}) {
        pc::MachineConfig config;
        config.dosOemNumber = oem;
        pc::Machine m(config);
        runProgram(m, [&] {
            pc::Regs r;
            r.ax = 0x3000;
            r = dos(r);
            EXPECT_EQ(r.bh(), oem);
            EXPECT_EQ(r.al(), 5);
        });
    }
}

TEST(Dos, SetAndGetVector) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        pc::Regs r;
        r.ax = 0x2560;
        r.ds = 0x1234;
        r.dx = 0x5678;
        dos(r);
        r = pc::Regs{};
        r.ax = 0x3560;
        r = dos(r);
        EXPECT_EQ(r.es, 0x1234);
        EXPECT_EQ(r.bx, 0x5678);
    });
}

}  // namespace
