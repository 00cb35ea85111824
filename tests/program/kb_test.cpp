// Keyboard: the byte ring, the per-frame key state, names.
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "src/kb.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// Delivers the bytes to the installed handler, then runs one kb_update.
void frame(pc::Machine& m, std::vector<uint8_t> bytes) {
    m.keyboard().queue(bytes);
    m.advanceTo(m.scheduler().now() + seconds(0.002 * double(bytes.size() + 1)));
    kb_update();
}

TEST(Keyboard, PressAndReleaseWithinOneFrameIsNotSeen) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        kb_init();
        frame(m, {0x01, 0x81});
        EXPECT_FALSE(kb_keyDown(27));
        EXPECT_EQ(kb_key(27), 0);
    });
}

TEST(Keyboard, DownOnlyInTheFrameItWentDownHeldAfter) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        kb_init();
        frame(m, {0x01});
        EXPECT_TRUE(kb_keyDown(27));
        EXPECT_EQ(kb_key(27), 0x80);
        frame(m, {0x01, 0x01, 0x01});  // typematic repeats
        EXPECT_FALSE(kb_keyDown(27));
        EXPECT_EQ(kb_key(27), 0x80);
        frame(m, {0x81});
        EXPECT_TRUE(kb_keyUp(27));
        frame(m, {});
        EXPECT_FALSE(kb_keyUp(27));
    });
}

TEST(Keyboard, ExtendedPrefixIsSkippedAndUnmappedCodesGoToEntryZero) {
    struct Case {
        std::vector<uint8_t> bytes;
        int16_t key;
    };
    const Case cases[] = {
        {{0xE0, 0x1D}, 0x80},  // right Ctrl counts as ctrl
        {{0xE0, 0x48}, 0x8F},  // grey up arrow
        {{0xE0, 0x2A}, 0x81},  // the fake shift around grey keys
        {{0x37}, 0x00}, {{0x3A}, 0x00}, {{0x45}, 0x00}, {{0x46}, 0x00}, {{0x59}, 0x00}, {{0x7F}, 0x00},
        {{0x57}, 0x8D}, {{0x58}, 0x8E}, {{0x4C}, '5'},
    };
    for (const Case& c : cases) {
        pc::Machine m(pc::MachineConfig{});
        runProgram(m, [&] {
            kb_init();
            frame(m, c.bytes);
            EXPECT_TRUE(kb_keyDown(c.key)) << "last byte " << int(c.bytes.back());
            int held = 0;
            for (int k = 0; k < 256; ++k) held += kb_key(int16_t(k)) != 0;
            EXPECT_EQ(held, 1);
        });
    }
}

TEST(Keyboard, NamesIgnoreCaseSingleCharactersDoNot) {
    const std::pair<const char*, int16_t> cases[] = {
        {"escape", 27}, {"ESCAPE", 27}, {"Escape", 27}, {"F10", 0x8C}, {"f10", 0x8C}, {"q", 0x71},
        {"A", 65},      {"a", 97},      {"pause", -1},  {"", -1},      {"del", 0x98},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(kb_getKey(name), code) << '"' << name << '"';
}

TEST(Keyboard, TheBiosSeesNoKeyWhileHookedAndDeinitBeforeInitDoesNothing) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        kb_deinit();
        EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
        kb_init();
        frame(m, {0x1E, 0x9E});
        kb_deinit();
        EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
        frame(m, {0x30, 0xB0});
    });
    ASSERT_EQ(m.bios().keysBuffered(), 1) << "only the key typed after the program let go";
    EXPECT_EQ(m.bios().keyAt(0), 0x3062);
}

TEST(Keyboard, TheRingOverwritesAfter256UnreadBytes) {
    pc::MachineConfig config;
    config.keyboardByteTime = 10;  // far faster than a real keyboard
    pc::Machine m(config);
    runProgram(m, [&] {
        kb_init();
        std::vector<uint8_t> bytes(256, 0x1E);  // 256 presses of 'a': the ring looks empty
        bytes.push_back(0x30);
        frame(m, bytes);
        EXPECT_FALSE(kb_keyDown('a'));
        EXPECT_TRUE(kb_keyDown('b'));
    });
}

}  // namespace
