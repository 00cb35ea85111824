// 8259 priority and end-of-interrupt rules.
#include <gtest/gtest.h>

#include "pc/pic.h"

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

}  // namespace
