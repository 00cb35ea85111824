// 8259 priority, end-of-interrupt and initialisation rules.
#include <gtest/gtest.h>

#include <vector>

#include "pc/bios.h"
#include "pc/pic.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

TEST(Pic, LowestLineFirst) {
    pc::Pic pic;
    pic.raise(1);
    pic.raise(0);
    EXPECT_EQ(pic.deliverableLine(), 0);
}

TEST(Pic, InServiceLineBlocksItselfAndLowerLines) {
    pc::Pic pic;
    pic.raise(0);
    pic.acknowledge(0);
    pic.raise(0);
    pic.raise(1);
    EXPECT_EQ(pic.deliverableLine(), -1) << "a lost timer EOI stops the keyboard too";
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.deliverableLine(), 0);
}

TEST(Pic, HigherPriorityLineInterruptsALowerOneInService) {
    pc::Pic pic;
    pic.raise(1);
    pic.acknowledge(1);
    pic.raise(0);
    EXPECT_EQ(pic.deliverableLine(), 0);
}

TEST(Pic, NonSpecificEoiClearsTheHighestPriorityInServiceBit) {
    pc::Pic pic;
    pic.raise(1);
    pic.acknowledge(1);
    pic.raise(0);
    pic.acknowledge(0);
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.isr(), 0x02);
}

TEST(Pic, MaskedLinesWaitAndRequestsHoldOnePerLine) {
    pc::Pic pic;
    pic.write(0x21, 0x01);
    pic.raise(0);
    pic.raise(0);
    EXPECT_EQ(pic.deliverableLine(), -1);
    pic.write(0x21, 0x00);
    EXPECT_EQ(pic.deliverableLine(), 0);
    pic.acknowledge(0);
    pic.write(0x20, 0x20);
    EXPECT_EQ(pic.deliverableLine(), -1) << "two edges while masked are one request";
}

TEST(Pic, Ocw3SelectsWhichRegisterPort20hReads) {
    pc::Pic pic;
    pic.raise(3);
    pic.raise(0);
    pic.acknowledge(0);
    EXPECT_EQ(pic.read(0x20), 0x08) << "IRR after reset";
    pic.write(0x20, 0x0B);
    EXPECT_EQ(pic.read(0x20), 0x01);
    pic.write(0x20, 0x0A);
    EXPECT_EQ(pic.read(0x20), 0x08);
}

// Initialisation words as BIOSes and programs send them: ICW1 on port 20h,
// then ICW2, ICW3 (cascade mode only) and ICW4 (when ICW1 asks for it) on
// port 21h. None of them is a mask: ICW1 clears the mask (8259A data sheet,
// "Initialization Command Words"), and only a write to 21h after the last
// word sets it.
struct InitSequence {
    const char* name;
    std::vector<uint8_t> words;  // ICW1 first
};
const InitSequence kInitSequences[] = {
    {"PC/XT BIOS: single, ICW4, buffered master", {0x13, 0x08, 0x09}},
    {"AT BIOS: cascade, slave on IRQ2, ICW4", {0x11, 0x08, 0x04, 0x01}},
    {"single, no ICW4", {0x12, 0x08}},
};

void initialise(pc::Pic& pic, const InitSequence& s) {
    pic.write(0x20, s.words[0]);
    for (size_t i = 1; i < s.words.size(); ++i) pic.write(0x21, s.words[i]);
}

TEST(PicInitialisation, LeavesEveryLineUnmaskedAndTheNextDataWriteIsTheMask) {
    for (const InitSequence& s : kInitSequences) {
        SCOPED_TRACE(s.name);
        pc::Pic pic;
        pic.write(0x21, 0xFF);
        initialise(pic, s);
        EXPECT_EQ(pic.read(0x21), 0x00);
        pic.raise(0);
        EXPECT_EQ(pic.deliverableLine(), 0) << "IRQ0 unmasked";
        pic.write(0x21, 0xFD);
        EXPECT_EQ(pic.read(0x21), 0xFD);
        EXPECT_EQ(pic.deliverableLine(), -1) << "the write after the sequence masks";
    }
}

TEST(PicInitialisation, ForgetsRequestsAndReadsIrrAgain) {
    pc::Pic pic;
    pic.raise(2);
    pic.write(0x20, 0x0B);  // OCW3: read ISR
    initialise(pic, kInitSequences[0]);
    pic.raise(5);
    EXPECT_EQ(pic.read(0x20), 0x20) << "IRR, with only the edge that came after ICW1";
}

TEST(PicInitialisation, Icw4CanAskForAutomaticEndOfInterrupt) {
    pc::Pic pic;
    initialise(pic, {"single, ICW4 with AEOI", {0x13, 0x08, 0x03}});
    pic.raise(1);
    pic.acknowledge(1);
    EXPECT_EQ(pic.isr(), 0x00);
    pic.raise(1);
    EXPECT_EQ(pic.deliverableLine(), 1) << "no EOI needed";
    initialise(pic, kInitSequences[0]);
    pic.raise(1);
    pic.acknowledge(1);
    EXPECT_EQ(pic.isr(), 0x02) << "a new ICW4 without AEOI: in service until EOI";
}

// Through the machine: after a re-initialisation the timer's IRQ0 reaches the
// vector that ICW2 named, and the BIOS clock keeps counting at base 08h.
uint32_t g_relocatedTicks = 0;
void countRelocatedTick() {
    ++g_relocatedTicks;
    pc::outp(0x20, 0x20);
}

TEST(PicInitialisation, Icw2SetsTheVectorsOfTheLines) {
    struct Case {
        uint8_t base;
        bool biosCounts;
    };
    for (const Case c : {Case{0x08, true}, Case{0x50, false}}) {
        SCOPED_TRACE(int(c.base));
        g_relocatedTicks = 0;
        pc::Machine m(pc::MachineConfig{});
        runProgram(m, [&] {
            setVector(0x50, pc::farAddressOf(countRelocatedTick, "IRQ0 at INT 50h"));
            pc::cli();
            for (uint8_t word : {uint8_t(0x11), c.base, uint8_t(0x04), uint8_t(0x01)})
                pc::outp(word == 0x11 ? 0x20 : 0x21, word);
            pc::sti();
            const uint32_t before = m.bios().tickCount();
            m.advanceTo(m.scheduler().now() + seconds(1));
            // 18.2 ticks a second: 18 or 19, whichever way the phase falls.
            const uint32_t bios = m.bios().tickCount() - before;
            EXPECT_GE(c.biosCounts ? bios : g_relocatedTicks, 18u);
            EXPECT_EQ(c.biosCounts ? g_relocatedTicks : bios, 0u);
        });
    }
}

}  // namespace
