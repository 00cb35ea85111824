// Tunes the 1995 routine would misplay or crash on: ours reads nothing
// outside the tune's block, never hangs, and plays what it can. Run these in
// the sanitizer build too, where indexing the tune's span past its end aborts.
#include <gtest/gtest.h>

#include <random>

#include "tests/program/player_tune.h"

using namespace player_test;

namespace {

// Everything a tune can hold: a description, instruments below and above 16,
// several patterns with every effect, an empty pattern and a marker.
Tune richTune() {
    Tune t;
    t.flags = 0x80 | 2;
    t.description = {'m', 0x01, 0x04, 'x', 0x00};
    t.instruments = {{1, voice(1)}, {5, voice(5)}, {20, voice(20)}};
    t.orders = {0, 1, 3, 0x80 + 1, 2};
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}, {1, 4, 5, 20, 0x1, 3}, {8, 2, 12, 5}}},
                             {4, {{0, 3, 3, 1, 0x3, 4}, {2, 5, 7, 5, 0xA, 3}}},
                             {9, {{1, 0, 15, 0}, {3, 4, 9, 20, 0xC, 30}}},
                             {20, {{4, 2, 2, 1, 0xF, 3}}},
                             {40, {{5, 6, 11, 5, 0x2, 9}}}});
    t.patterns[1] = pattern({{2, {{6, 1, 6, 1, 0x5, 52}}}, {7, {{7, 7, 10, 20, 0xD, 3}}}});
    t.patterns[2] = pattern({{3, {{0, 4, 4, 5}}}, {63, {{8, 3, 8, 1, 0x1, 1}}}});
    return t;
}

// Where the pattern data starts: every byte before it is required.
size_t patternDataStart(const Tune& t) {
    Tune bare = t;
    for (auto& p : bare.patterns) p.clear();
    return bare.bytes().size();
}

size_t writesIn(const Replay& r) {
    size_t n = 0;
    for (const auto& s : r.steps) n += s.size();
    return n;
}

TEST(PlayerMalformed, EveryCutOfATuneIsRefusedOrPlayedAsFarAsItGoes) {
    const Tune t = richTune();
    const std::vector<uint8_t> full = t.bytes();
    const size_t required = patternDataStart(t);
    pc::Machine m(pc::MachineConfig{});
    testing_support::runProgram(m, [&] {
        for (size_t length = 0; length <= full.size(); ++length) {
            const std::vector<uint8_t> cut(full.begin(), full.begin() + long(length));
            const Replay r = replayOn(m, cut, 400);
            EXPECT_EQ(r.initResult, length < required ? 1 : 0) << "length " << length;
            if (length < required) {
                EXPECT_EQ(writesIn(r), 0u) << "length " << length;
            }
        }
    });
}

TEST(PlayerMalformed, APatternCutShortEndsWhereTheTuneEnds) {
    Tune t;
    t.flags = 1;
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}, {1, {{0, 3, 2, 1}}}, {2, {{0, 3, 3, 1, 0x1, 5}}}});
    const std::vector<uint8_t> bytes = t.bytes();
    // Told a length that stops inside line 2's entry, which lies in the block
    // all the same: its bytes must not be read.
    const Replay r = replay(bytes, 70, int(bytes.size()) - 1);
    EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 1, 64, 65})) << "line 2 never plays";
}

TEST(PlayerMalformed, OrdersAndOffsetsThatNameNoPatternPlayAsEmptyPatterns) {
    struct Case {
        const char* what;
        std::vector<uint8_t> orders;
        bool offsetPastTheEnd;
        std::vector<size_t> keyOns;
    };
    const Case cases[] = {
        {"an order entry of 20h-7Fh", {0x25, 0}, false, {64, 192}},
        {"a pattern offset past the end", {1, 0}, true, {64, 192}},
        {"a marker past the order list goes to position 0", {0, 0x85}, false, {0, 64, 128, 192}},
        {"a marker at position 0 is followed at the start", {0x81, 0}, false, {0, 64, 128, 192}},
        {"markers in a cycle play nothing", {0x81, 0x80}, false, {}},
    };
    for (const Case& c : cases) {
        Tune t;
        t.flags = 1;
        t.orders = c.orders;
        t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}});
        std::vector<uint8_t> bytes = t.bytes();
        if (c.offsetPastTheEnd) {
            const size_t table = bytes.size() - pattern({{0, {{0, 3, 1, 1}}}}).size() - 64;
            bytes[table + 2] = uint8_t(bytes.size());
            bytes[table + 3] = uint8_t(bytes.size() >> 8);
        }
        const Replay r = replay(bytes, 200);
        EXPECT_EQ(r.initResult, 0) << c.what;
        EXPECT_EQ(r.keyOns(0), c.keyOns) << c.what;
    }
}

TEST(PlayerMalformed, OrderListsOfNoneOrMoreThan128EntriesAreRefused) {
    for (const size_t count : {size_t(0), size_t(129), size_t(255)}) {
        Tune t;
        t.orders.assign(count, 0);
        t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}});
        EXPECT_EQ(replay(t.bytes(), 1).initResult, 1) << count << " entries";
    }
}

TEST(PlayerMalformed, EntriesForNoChannelAreReadOverAndIgnored) {
    Tune t;
    std::vector<uint8_t> p{0x80};                 // line 0, the last
    appendEntry(p, {9, 3, 1, 1, 0x1, 5}, false);  // channel 9
    p.push_back(0x30 | 2);                        // channel byte with bits 6-4 set
    p.push_back(0x31);
    p.push_back(0x10);
    appendEntry(p, {15, 3, 1, 1}, false);  // channel 15
    appendEntry(p, {4, 3, 1, 1}, true);
    t.patterns[0] = p;
    const Replay r = replay(t.bytes(), 1);
    for (uint8_t ch = 0; ch < 9; ++ch) EXPECT_EQ(r.keyOns(ch).size(), ch == 4 ? 1u : 0u) << "channel " << int(ch);
}

TEST(PlayerMalformed, LinesOutOfOrderOrPast63EndThePatternsPlaying) {
    for (const uint8_t bad : {uint8_t(5), uint8_t(64), uint8_t(127)}) {
        Tune t;
        t.flags = 1;
        std::vector<uint8_t> p{10};
        appendEntry(p, {0, 3, 1, 1}, true);
        p.push_back(bad);
        appendEntry(p, {0, 3, 2, 1}, true);
        p.push_back(0x80 | 20);
        appendEntry(p, {0, 3, 3, 1}, true);
        t.patterns[0] = p;
        const Replay r = replay(t.bytes(), 64);
        EXPECT_EQ(r.keyOns(0), std::vector<size_t>{10}) << "line byte " << int(bad);
    }
}

TEST(PlayerMalformed, InvalidNotesKeyOffAndLoadButKeyNothingOn) {
    for (const uint8_t octaveNote : {uint8_t(0x30), uint8_t(0x3D), uint8_t(0x3E)}) {
        Tune t;
        t.flags = 1;
        t.patterns[0] =
            pattern({{0, {{0, 3, 1, 1}}}, {1, {{0, uint8_t(octaveNote >> 4), uint8_t(octaveNote & 15), 1}}}});
        const Replay r = replay(t.bytes(), 2);
        ASSERT_EQ(r.steps[1].size(), 12u) << "key-off and the instrument";
        EXPECT_EQ(r.steps[1][0].reg, 0xB0);
        EXPECT_FALSE(r.reg(1, 0xB0) & 0x20);
        EXPECT_EQ(r.reg(1, 0xA0), 0x6B) << "the pitch is left as it was";
    }
}

TEST(PlayerMalformed, ParametersAbove99CountAs99) {
    Tune t;
    t.patterns[0] = pattern({{0, {{0, 4, 1, 1, 0x1, 200}, {1, 4, 1, 1, 0xC, 250}}}});
    const Replay r = replay(t.bytes(), 1);
    EXPECT_EQ(((r.reg(0, 0xB0) & 3) << 8 | r.reg(0, 0xA0)), 0x16B + 99);
    EXPECT_EQ(r.reg(0, 0x40 + kCarrierSlot[1]) & 0x3F, 0) << "volume 63";
}

TEST(PlayerMalformed, TheLastLineFlagEndsThePatternWhateverFollows) {
    Tune t;
    t.flags = 1;
    std::vector<uint8_t> p = pattern({{0, {{0, 3, 1, 1}}}});
    // Bytes after the flagged line that would read as line 1 with a note.
    p.push_back(1);
    appendEntry(p, {0, 3, 2, 1}, true);
    t.patterns[0] = p;
    EXPECT_EQ(replay(t.bytes(), 10).keyOns(0), std::vector<size_t>{0});
}

TEST(PlayerMalformed, ABreakSkipsLinesByTheTunesOwnBytes) {
    Tune t;
    t.flags = 2;
    t.orders = {0, 1};
    t.patterns[0] = pattern({{0, {{0, 0, 0, 0, 0xD, 4}}}});
    // Lines before 4 with effects and parameters, which the skip must step over.
    t.patterns[1] = pattern(
        {{0, {{1, 3, 1, 1, 0x1, 0x0D}, {2, 0, 0, 0, 0xF, 9}}}, {3, {{1, 3, 1, 1, 0xD, 2}}}, {4, {{0, 5, 5, 1}}}});
    const Replay r = replay(t.bytes(), 6);
    EXPECT_EQ(r.keyOns(0), std::vector<size_t>{3});
    EXPECT_TRUE(r.keyOns(1).empty());
}

TEST(PlayerMalformed, RandomDamageNeverLeadsOutsideTheTune) {
    const std::vector<uint8_t> full = richTune().bytes();
    std::mt19937 random(1995);
    pc::Machine m(pc::MachineConfig{});
    testing_support::runProgram(m, [&] {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = full;
            const int damage = 1 + int(random() % 8);
            for (int i = 0; i < damage; ++i) {
                // Keep the signature and version, so that the rest is played.
                const size_t at = 0x11 + random() % (bytes.size() - 0x11);
                bytes[at] = uint8_t(random());
            }
            if (round % 3 == 0) bytes.resize(0x11 + random() % (bytes.size() - 0x11));
            replayOn(m, bytes, 300);
        }
    });
}

}  // namespace
