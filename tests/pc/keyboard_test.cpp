// Keyboard controller data path and the BIOS keyboard handler.
#include <gtest/gtest.h>

#include <vector>

#include "pc/bios.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

std::vector<uint8_t> g_bytes;

void takeByte() {
    g_bytes.push_back(pc::inp(0x60));
    pc::outp(0x20, 0x20);
}

void hookKeyboard(pc::Routine routine) { setVector(0x09, pc::farAddressOf(routine, "test keyboard handler")); }

TEST(Keyboard, EachByteRaisesIrq1InOrder) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        hookKeyboard(takeByte);
        const uint8_t bytes[] = {0xE0, 0x48, 0xE0, 0xC8, 0x01, 0x81};
        m.keyboard().queue(bytes);
        m.advanceTo(m.scheduler().now() + seconds(0.1));
    });
    EXPECT_EQ(g_bytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x01, 0x81}));
}

TEST(Keyboard, AnUnreadByteHoldsBackTheNext) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        pc::cli();
        const uint8_t bytes[] = {0x1E, 0x9E};
        m.keyboard().queue(bytes);
        m.advanceTo(m.scheduler().now() + seconds(0.1));
        EXPECT_EQ(pc::inp(0x64) & 1, 1);
        EXPECT_EQ(m.keyboard().waiting(), 1u);
        EXPECT_EQ(pc::inp(0x60), 0x1E);
        EXPECT_EQ(pc::inp(0x64) & 1, 0);
        m.advanceTo(m.scheduler().now() + seconds(0.01));
        EXPECT_EQ(pc::inp(0x60), 0x9E);
    });
}

TEST(Keyboard, BiosHandlerStoresCharactersAndShiftState) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        // a, Shift+a, Enter
        const uint8_t bytes[] = {0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA, 0x1C, 0x9C};
        m.keyboard().queue(bytes);
        m.advanceTo(m.scheduler().now() + seconds(0.1));
    });
    ASSERT_EQ(m.bios().keysBuffered(), 3);
    EXPECT_EQ(m.bios().keyAt(0), 0x1E61);
    EXPECT_EQ(m.bios().keyAt(1), 0x1E41);
    EXPECT_EQ(m.bios().keyAt(2), 0x1C0D);
}

TEST(Keyboard, BiosRingHoldsFifteenKeysAndDropsTheRest) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 20; ++i) {
            bytes.push_back(0x10);
            bytes.push_back(0x90);
        }
        m.keyboard().queue(bytes);
        m.advanceTo(m.scheduler().now() + seconds(0.2));
    });
    EXPECT_EQ(m.bios().keysBuffered(), 15);
}

}  // namespace
