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
        frame(m, {});  // a frame without bytes still moves the state on
        EXPECT_FALSE(kb_keyDown(27));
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
        {{0x37}, 0x00},       {{0x3A}, 0x00}, {{0x45}, 0x00}, {{0x46}, 0x00}, {{0x59}, 0x00},
        {{0x7F}, 0x00},       {{0x57}, 0x8D}, {{0x58}, 0x8E}, {{0x4C}, '5'},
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

// Every scan code of set 1, pressed and released through the handler: the
// one key it holds, as the key layout reads row by row.
TEST(Keyboard, EveryScanCodeHoldsItsKeyAndItsReleaseLetsGo) {
    uint8_t expected[128] = {};
    auto run = [&](uint8_t first, const char* keys) {
        for (size_t i = 0; keys[i]; ++i) expected[first + i] = uint8_t(keys[i]);
    };
    expected[0x01] = 0x1B;
    run(0x02, "1234567890-=\b\tqwertyuiop[]\r");
    expected[0x1D] = 0x80;
    run(0x1E, "asdfghjkl;'`");
    expected[0x2A] = 0x81;
    run(0x2B, "\\zxcvbnm,./");
    expected[0x36] = 0x81;
    expected[0x38] = 0x82;
    expected[0x39] = ' ';
    for (int f = 0; f < 10; ++f) expected[0x3B + f] = uint8_t(0x83 + f);  // F1 to F10
    expected[0x57] = 0x8D;
    expected[0x58] = 0x8E;
    // The keypad: home, up, pgup, minus, left, 5, right, plus, end, down, pgdn, ins, del.
    const uint8_t keypad[] = {0x93, 0x8F, 0x95, '-', 0x91, '5', 0x92, '+', 0x94, 0x90, 0x96, 0x97, 0x98};
    for (size_t i = 0; i < sizeof keypad; ++i) expected[0x47 + i] = keypad[i];

    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        kb_init();
        for (int scan = 0; scan < 128; ++scan) {
            frame(m, {uint8_t(scan)});
            for (int k = 0; k < 256; ++k)
                ASSERT_EQ(kb_key(int16_t(k)), k == expected[scan] ? 0x80 : 0x00) << "scan " << scan << " key " << k;
            frame(m, {uint8_t(scan | 0x80)});
            if (scan == 0x60) {
                // Its release byte is E0h, the prefix of the extended keys: skipped.
                ASSERT_EQ(kb_key(0), 0x80);
                frame(m, {0x80});
            }
            ASSERT_TRUE(kb_keyUp(expected[scan])) << "scan " << scan;
            ASSERT_EQ(kb_key(expected[scan]), 0x00) << "scan " << scan;
        }
    });
}

TEST(Keyboard, EveryNameInTheTableGivesItsCode) {
    const std::pair<const char*, int16_t> typed[] = {
        {"backspace", 0x08}, {"tab", 0x09}, {"enter", 0x0D}, {"escape", 0x1B}, {"space", 0x20}};
    for (const auto& [name, code] : typed) EXPECT_EQ(kb_getKey(name), code) << name;
    // The keys without a character take the codes from 80h on, in this order.
    const char* others[] = {"ctrl",  "shift", "alt", "F1",   "F2",   "F3",  "F4", "F5",   "F6",
                            "F7",    "F8",    "F9",  "F10",  "F11",  "F12", "up", "down", "left",
                            "right", "home",  "end", "pgup", "pgdn", "ins", "del"};
    for (size_t i = 0; i < std::size(others); ++i) EXPECT_EQ(kb_getKey(others[i]), int16_t(0x80 + i)) << others[i];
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
