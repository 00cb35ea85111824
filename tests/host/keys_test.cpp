// Host keys as the PC's keyboard sends them (scan-code set 1), typematic
// repeat, and what a terminal's bytes become.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include <set>

#include "host/keyboard/scancodes.h"
#include "host/terminal/terminal_input.h"

using host::KeyboardTranslator;

namespace {

constexpr host::VirtualTime microseconds(uint64_t us) { return us * host::kOscillatorHz / 1'000'000; }

using Bytes = std::vector<uint8_t>;

Bytes press(KeyboardTranslator& k, SDL_Scancode key, host::VirtualTime now = 0) {
    Bytes out;
    k.press(key, now, out);
    return out;
}

Bytes release(KeyboardTranslator& k, SDL_Scancode key) {
    Bytes out;
    k.release(key, out);
    return out;
}

// Make and break of single keys, from the IBM set-1 table.
TEST(FrontendKeys, MakeAndBreakOfSingleKeys) {
    struct Case {
        SDL_Scancode key;
        Bytes make, brk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F11, {0x57}, {0xD7}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
        // Grey keys carry E0h before make and break.
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        // Print Screen alone: a fake left Shift around its code.
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        // Pause sends everything at once and no break.
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    for (const Case& c : cases) {
        KeyboardTranslator k;
        EXPECT_EQ(press(k, c.key), c.make) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(release(k, c.key), c.brk) << SDL_GetScancodeName(c.key);
    }
}

TEST(FrontendKeys, EveryMappedKeyHasADistinctSequence) {
    std::set<std::pair<uint8_t, bool>> seen;
    int mapped = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const auto key = host::set1Key(SDL_Scancode(s));
        if (!key) continue;
        ++mapped;
        EXPECT_LT(key->code, 0x80) << SDL_GetScancodeName(SDL_Scancode(s));
        EXPECT_TRUE(seen.insert({key->code, key->grey}).second) << SDL_GetScancodeName(SDL_Scancode(s));
    }
    EXPECT_EQ(mapped, 103) << "an ISO 105-key keyboard less Pause and Print Screen";
}

TEST(FrontendKeys, ModifiersChangePrintScreenAndPauseAndShiftedGreyKeys) {
    KeyboardTranslator k;
    EXPECT_EQ(press(k, SDL_SCANCODE_LALT), (Bytes{0x38}));
    EXPECT_EQ(press(k, SDL_SCANCODE_PRINTSCREEN), (Bytes{0x54})) << "Alt+PrtSc is SysRq";
    EXPECT_EQ(release(k, SDL_SCANCODE_PRINTSCREEN), (Bytes{0xD4}));
    release(k, SDL_SCANCODE_LALT);

    press(k, SDL_SCANCODE_LCTRL);
    EXPECT_EQ(press(k, SDL_SCANCODE_PAUSE), (Bytes{0xE0, 0x46, 0xE0, 0xC6})) << "Ctrl+Pause is Break";
    EXPECT_EQ(press(k, SDL_SCANCODE_PRINTSCREEN), (Bytes{0xE0, 0x37}));
    release(k, SDL_SCANCODE_PRINTSCREEN);
    release(k, SDL_SCANCODE_LCTRL);

    // With Shift held the keyboard takes Shift back around a grey cursor key.
    press(k, SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(press(k, SDL_SCANCODE_LEFT), (Bytes{0xE0, 0xAA, 0xE0, 0x4B}));
    EXPECT_EQ(release(k, SDL_SCANCODE_LEFT), (Bytes{0xE0, 0xCB, 0xE0, 0x2A}));
    release(k, SDL_SCANCODE_LSHIFT);
    press(k, SDL_SCANCODE_RSHIFT);
    EXPECT_EQ(press(k, SDL_SCANCODE_KP_DIVIDE), (Bytes{0xE0, 0xB6, 0xE0, 0x35}));
    EXPECT_EQ(release(k, SDL_SCANCODE_KP_DIVIDE), (Bytes{0xE0, 0xB5, 0xE0, 0x36}));
    // A grey key without a keypad twin is not wrapped.
    EXPECT_EQ(press(k, SDL_SCANCODE_RCTRL), (Bytes{0xE0, 0x1D}));
}

TEST(FrontendKeys, HostRepeatsAndUnknownKeysSendNothing) {
    KeyboardTranslator k;
    press(k, SDL_SCANCODE_A);
    EXPECT_TRUE(press(k, SDL_SCANCODE_A).empty()) << "a key already down";
    EXPECT_TRUE(press(k, SDL_SCANCODE_AUDIOPLAY).empty());
    EXPECT_TRUE(release(k, SDL_SCANCODE_B).empty()) << "a key that never went down";
    Bytes all;
    press(k, SDL_SCANCODE_UP);
    k.releaseAll(all);
    EXPECT_EQ(all, (Bytes{0xE0, 0xC8, 0x9E}));
}

// Typematic: 500 ms, then 10.9 a second, make codes only, the last key pressed.
TEST(FrontendKeys, HeldKeyRepeatsLikeAKeyboard) {
    // Ticks at every retrace, as the front-ends give them; how many bytes came by `until`.
    KeyboardTranslator k;
    host::VirtualTime now = 0;
    Bytes out;
    auto runTo = [&](host::VirtualTime until) {
        for (; now <= until; now += 204290) k.tick(now, out);
    };
    press(k, SDL_SCANCODE_X, 0);
    runTo(microseconds(499'000));
    EXPECT_TRUE(out.empty());
    runTo(microseconds(520'000));
    EXPECT_EQ(out, (Bytes{0x2D}));
    // One second after the first repeat: 10.9 more.
    runTo(microseconds(1'500'000));
    EXPECT_EQ(out, Bytes(11, 0x2D));

    // A second key takes over; releasing it stops the repeat, the first key stays silent.
    press(k, SDL_SCANCODE_DOWN, now);
    out.clear();
    runTo(now + microseconds(520'000));
    EXPECT_EQ(out, (Bytes{0xE0, 0x50}));
    release(k, SDL_SCANCODE_DOWN);
    out.clear();
    runTo(now + 5 * host::kOscillatorHz);
    EXPECT_TRUE(out.empty());
}

TEST(FrontendKeys, StallSendsOnlyAFewRepeats) {
    KeyboardTranslator k;
    press(k, SDL_SCANCODE_SPACE, 0);
    Bytes out;
    k.tick(60 * host::kOscillatorHz, out);
    EXPECT_EQ(out.size(), 4u);
    out.clear();
    k.tick(60 * host::kOscillatorHz + KeyboardTranslator::kTypematicPeriod, out);
    EXPECT_EQ(out.size(), 1u) << "and the rhythm goes on from there";
}

TEST(FrontendKeys, TerminalBytesBecomeKeys) {
    using host::TerminalKey;
    struct Case {
        std::string bytes;
        std::vector<TerminalKey> keys;
    };
    const Case cases[] = {
        {"\x1b", {{SDL_SCANCODE_ESCAPE}}},
        {"\x1b\x1b", {{SDL_SCANCODE_ESCAPE}, {SDL_SCANCODE_ESCAPE}}},
        {"aZ!", {{SDL_SCANCODE_A}, {SDL_SCANCODE_Z, true}, {SDL_SCANCODE_1, true}}},
        {"\r\x7f\t ", {{SDL_SCANCODE_RETURN}, {SDL_SCANCODE_BACKSPACE}, {SDL_SCANCODE_TAB}, {SDL_SCANCODE_SPACE}}},
        {"\x1b[A\x1b[D\x1bOB", {{SDL_SCANCODE_UP}, {SDL_SCANCODE_LEFT}, {SDL_SCANCODE_DOWN}}},
        {"\x1b[5~\x1b[3~\x1b[1;2C", {{SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_DELETE}, {SDL_SCANCODE_RIGHT, true}}},
        {"\x1bOP\x1b[24~", {{SDL_SCANCODE_F1}, {SDL_SCANCODE_F12}}},
        {"\x01", {{SDL_SCANCODE_A, false, true}}},
        {"\x1b[99~q", {{SDL_SCANCODE_Q}}},  // an unknown sequence is skipped
        {"\x1b[1;5", {}},                   // cut short: nothing
    };
    for (const Case& c : cases) EXPECT_EQ(host::parseTerminalInput(c.bytes), c.keys) << c.bytes.substr(1);
}

}  // namespace
