// The replay rules on hand-made byte images: how entries are packed, when
// lines are played, how pitches and volumes move, and the register writes
// of each step.
#include <gtest/gtest.h>

#include "tests/program/player_tune.h"

using namespace player_test;

namespace {

using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

constexpr uint16_t kFnum[13] = {0, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};

uint16_t fnum(const Replay& r, size_t tick, uint8_t ch) {
    return uint16_t(((r.reg(tick, uint8_t(0xB0 + ch)) & 3) << 8) | r.reg(tick, uint8_t(0xA0 + ch)));
}
int block(const Replay& r, size_t tick, uint8_t ch) { return (r.reg(tick, uint8_t(0xB0 + ch)) >> 2) & 7; }
bool keyed(const Replay& r, size_t tick, uint8_t ch) { return (r.reg(tick, uint8_t(0xB0 + ch)) & 0x20) != 0; }

Tune withInstruments(std::initializer_list<uint8_t> numbers) {
    Tune t;
    t.instruments.clear();
    for (uint8_t n : numbers) t.instruments.push_back({n, voice(n)});
    return t;
}

// --- how entries are packed ------------------------------------------------

TEST(PlayerBytes, InstrumentsFrom16OnTakeBit7OfTheNoteByte) {
    Tune t = withInstruments({1, 17});
    t.patterns[0] = pattern({{0, {{0, 4, 1, 17}, {1, 4, 1, 1}}}});
    const Replay r = replay(t.bytes(), 1);
    EXPECT_EQ(r.reg(0, 0x20 + kCarrierSlot[0]), voice(17)[0]);
    EXPECT_EQ(r.reg(0, 0x20 + kCarrierSlot[1]), voice(1)[0]);
    EXPECT_TRUE(keyed(r, 0, 0));
    EXPECT_EQ(fnum(r, 0, 0), kFnum[1]) << "bit 7 is not part of the note";
    EXPECT_EQ(block(r, 0, 0), 4);
}

TEST(PlayerBytes, AParameterByteFollowsExactlyTheEntriesWithAnEffect) {
    // Effect 0 (three bytes), effect 2 with parameter 0 (four bytes), then a
    // plain entry: each channel gets its own note only if the reader keeps in step.
    Tune t;
    t.patterns[0] = pattern({{0, {{0, 3, 5, 1}, {4, 5, 9, 1, 0x2, 0}, {8, 2, 12, 1}}}});
    const Replay r = replay(t.bytes(), 1);
    EXPECT_EQ(fnum(r, 0, 0), kFnum[5]);
    EXPECT_EQ(block(r, 0, 0), 3);
    EXPECT_EQ(fnum(r, 0, 4), kFnum[9]);
    EXPECT_EQ(block(r, 0, 4), 5);
    EXPECT_EQ(fnum(r, 0, 8), kFnum[12]);
    EXPECT_EQ(block(r, 0, 8), 2);
    for (uint8_t ch : {0, 4, 8}) EXPECT_TRUE(keyed(r, 0, ch));
}

TEST(PlayerBytes, ANoteByteOfZeroLoadsNoInstrumentButItsEffectRuns) {
    Tune t;
    // Line 0: instrument 1 named with note byte 00 and speed 2; line 1: a note.
    t.patterns[0] = pattern({{0, {{0, 0, 0, 1, 0xF, 2}}}, {1, {{0, 3, 1, 1}}}});
    const Replay r = replay(t.bytes(), 3);
    EXPECT_TRUE(r.steps[0].empty()) << "no key-off, no instrument, no note";
    EXPECT_EQ(r.keyOns(0), std::vector<size_t>{2}) << "the speed took effect on its own line";
}

TEST(PlayerBytes, TheDescriptionIsSkippedAndTheInstrumentListReadAsStored) {
    Tune t = withInstruments({3, 40, 3});
    t.instruments[2].second = voice(9);  // a second record for 3: the last one wins
    t.flags = 0x80 | 6;
    t.description = {'h', 'i', 0x01, 0x05, 'x', 0x00};
    t.patterns[0] = pattern({{0, {{0, 3, 1, 3}}}});
    const Replay r = replay(t.bytes(), 1);
    ASSERT_EQ(r.initResult, 0);
    EXPECT_EQ(pairs({r.steps[0].begin() + 1, r.steps[0].begin() + 12}), instrumentWrites(0, voice(9)))
        << "record 40 has no slot and is passed over";
}

TEST(PlayerBytes, AnUndefinedInstrumentPlaysTheNoteOnTheRegistersAsTheyAre) {
    Tune t;
    t.patterns[0] = pattern({{0, {{0, 4, 10, 1}}}, {1, {{0, 4, 3, 7}}}});
    const Replay r = replay(t.bytes(), 7);
    EXPECT_EQ(pairs(r.steps[6]), (Writes{{0xB0, 0x12}, {0xA0, 0x98}, {0xB0, 0x31}}));
    EXPECT_EQ(r.reg(6, 0x20 + kCarrierSlot[0]), voice(1)[0]);
}

// --- when lines are played ---------------------------------------------------

TEST(PlayerTimeline, ALineLastsSpeedTicksAndASpeedChangeAppliesToItsOwnLine) {
    Tune t;
    t.flags = 3;
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}, {1, 0, 0, 0, 0xF, 5}}}, {1, {{0, 3, 2, 1}}}, {2, {{0, 3, 3, 1}}}});
    const Replay r = replay(t.bytes(), 12);
    EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 5, 10}));
}

TEST(PlayerTimeline, ABreakSkipsTheRestOfItsLineAndItsLineLastsOneTickLonger) {
    Tune t;
    t.flags = 3;
    t.orders = {0, 1};
    // Line 0: a note, a break to line 5, a note that the break skips.
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}, {1, 0, 0, 0, 0xD, 5}, {2, 3, 1, 1}}}});
    t.patterns[1] = pattern({{3, {{0, 4, 1, 1}}}, {5, {{0, 5, 1, 1}}}, {6, {{0, 6, 1, 1}}}});
    const Replay r = replay(t.bytes(), 9);
    EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 4, 7}));
    EXPECT_EQ(block(r, 4, 0), 5) << "line 5 of the next pattern; line 3 is skipped";
    EXPECT_TRUE(r.keyOns(2).empty());
}

TEST(PlayerTimeline, PatternsRunTheir64LinesAndTheOrderListLoops) {
    Tune t;
    t.flags = 1;
    t.orders = {0, 2, 1};  // pattern 2 is empty: 64 lines of nothing
    t.patterns[0] = pattern({{0, {{0, 1, 1, 1}}}});
    t.patterns[1] = pattern({{63, {{0, 2, 1, 1}}}});
    const Replay r = replay(t.bytes(), 200);
    EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 191, 192}));
    EXPECT_EQ(block(r, 191, 0), 2);
    EXPECT_EQ(block(r, 192, 0), 1) << "after the last entry, the first";
}

TEST(PlayerTimeline, JumpMarkersAreFollowedAlsoInChains) {
    struct Case {
        std::vector<uint8_t> orders;
        int blockAfterTheFirst;
    };
    const Case cases[] = {
        {{0, 0x83, 1, 2}, 3},        // to position 3
        {{0, 0x82, 0x83, 1, 2}, 2},  // position 2 is itself a marker, to 3
    };
    for (const Case& c : cases) {
        Tune t;
        t.flags = 1;
        t.orders = c.orders;
        t.patterns[0] = pattern({{0, {{0, 1, 1, 1}}}});
        t.patterns[1] = pattern({{0, {{0, 2, 1, 1}}}});
        t.patterns[2] = pattern({{0, {{0, 3, 1, 1}}}});
        const Replay r = replay(t.bytes(), 65);
        EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 64}));
        EXPECT_EQ(block(r, 64, 0), c.blockAfterTheFirst);
    }
}

TEST(PlayerTimeline, TheSlowTimerFlagChangesNothing) {
    Tune t;
    t.flags = 0x40 | 3;
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}, {1, {{0, 3, 2, 1}}}});
    EXPECT_EQ(replay(t.bytes(), 6).keyOns(0), (std::vector<size_t>{0, 3})) << "still speed 3 at 50 steps a second";
}

TEST(PlayerTimeline, SpeedZeroCountsAs256Ticks) {
    Tune t;
    t.flags = 0;
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}, {1, {{0, 3, 2, 1}}}});
    const Replay r = replay(t.bytes(), 300);
    EXPECT_EQ(r.keyOns(0), (std::vector<size_t>{0, 256}));
}

// --- pitch -------------------------------------------------------------------

TEST(PlayerPitch, SlidesCountOneLinearScaleAcrossBlocksAndClampAtBothEnds) {
    struct Case {
        const char* what;
        uint8_t octave, note, effect, param;
        size_t tick;
        int block;
        uint16_t fnum;
    };
    const Case cases[] = {
        {"up within block 3", 3, 11, 0x1, 20, 0, 3, 0x287 + 20},
        {"up into block 4 at F-number 156h", 3, 11, 0x1, 20, 1, 4, 0x157},
        {"down into block 3 below 156h", 4, 1, 0x2, 20, 1, 3, 0x29B},
        {"a C is where the next block starts", 3, 12, 0x1, 1, 0, 4, 0x157},
        {"down to the floor of block 0", 0, 1, 0x2, 99, 0, 0, 0x156},
        {"up to the top of block 7", 7, 11, 0x1, 99, 0, 7, 0x2AD},
    };
    for (const Case& c : cases) {
        Tune t;
        t.patterns[0] = pattern({{0, {{0, c.octave, c.note, 1, c.effect, c.param}}}});
        const Replay r = replay(t.bytes(), 2);
        EXPECT_EQ(block(r, c.tick, 0), c.block) << c.what;
        EXPECT_EQ(fnum(r, c.tick, 0), c.fnum) << c.what;
        EXPECT_TRUE(keyed(r, c.tick, 0)) << c.what;
    }
}

TEST(PlayerPitch, ASlideOnAChannelThatNeverPlayedStaysInRangeAndSilent) {
    Tune t;
    t.patterns[0] = pattern({{0, {{5, 0, 0, 0, 0x2, 10}, {6, 0, 0, 0, 0x3, 5}}}});
    const Replay r = replay(t.bytes(), 3);
    for (uint8_t ch : {5, 6}) {
        EXPECT_EQ(block(r, 2, ch), 0);
        EXPECT_EQ(fnum(r, 2, ch), 0x156) << "the bottom of the scale, not below it";
        EXPECT_FALSE(keyed(r, 2, ch));
    }
}

TEST(PlayerPitch, ATonePortamentoLandsExactlyOnItsNoteFromBelowAndAbove) {
    for (const bool fromBelow : {true, false}) {
        const uint8_t from = fromBelow ? 1 : 7, to = fromBelow ? 3 : 1;  // C# to D# and F# to C#
        Tune t;
        t.patterns[0] = pattern({{0, {{0, 4, from, 1}}}, {1, {{0, 4, to, 1, 0x3, 30}}}});
        const Replay r = replay(t.bytes(), 12);
        EXPECT_EQ(r.keyOns(0), std::vector<size_t>{0}) << "the slide keys nothing";
        const int start = 4 * 344 + kFnum[from] - 342, dest = 4 * 344 + kFnum[to] - 342;
        for (size_t tick = 6; tick < 12; ++tick) {
            const int moved = 30 * int(tick - 5);
            const int expected = fromBelow ? std::min(start + moved, dest) : std::max(start - moved, dest);
            EXPECT_EQ(4 * 344 + fnum(r, tick, 0) - 342, expected) << "tick " << tick;
        }
    }
}

TEST(PlayerPitch, ToneSlideSpeedAndDestinationOutliveTheirLine) {
    // 305 to D#4, then 300 on a later line goes on at speed 5 toward D#4.
    Tune t;
    t.flags = 2;
    t.patterns[0] = pattern({{0, {{0, 4, 1, 1}}}, {1, {{0, 4, 3, 1, 0x3, 5}}}, {3, {{0, 0, 0, 0, 0x3, 0}}}});
    const Replay r = replay(t.bytes(), 8);
    const int start = 4 * 344 + kFnum[1] - 342;
    EXPECT_EQ(4 * 344 + fnum(r, 3, 0) - 342, start + 10) << "two steps on line 1";
    EXPECT_EQ(4 * 344 + fnum(r, 5, 0) - 342, start + 10) << "line 2 has no slide";
    EXPECT_EQ(4 * 344 + fnum(r, 7, 0) - 342, start + 20) << "300 on line 3 goes on";
}

TEST(PlayerPitch, ATonePortamentoInAKeyOffOrInvalidCellIsIgnoredWhole) {
    for (const uint8_t n : {uint8_t(0), uint8_t(13), uint8_t(15)}) {
        Tune t;
        t.patterns[0] = pattern({{0, {{0, 4, 1, 1}}}, {1, {{0, 4, n, 1, 0x3, 20}}}});
        const Replay r = replay(t.bytes(), 8);
        EXPECT_TRUE(r.steps[6].empty() && r.steps[7].empty()) << "note " << int(n) << ": no key-off, no load, no slide";
    }
}

TEST(PlayerPitch, SlidesEndWithTheirLineAndStaySilentAfterAKeyOff) {
    Tune t;
    t.flags = 3;
    t.patterns[0] = pattern({{0, {{0, 4, 1, 1, 0x1, 10}}}, {1, {{0, 0, 15, 0}}}, {2, {{0, 0, 0, 0, 0x1, 10}}}});
    const Replay r = replay(t.bytes(), 9);
    EXPECT_EQ(fnum(r, 2, 0), kFnum[1] + 30);
    EXPECT_EQ(fnum(r, 5, 0), kFnum[1] + 30) << "the key-off line does not slide";
    EXPECT_FALSE(keyed(r, 5, 0));
    EXPECT_EQ(fnum(r, 8, 0), kFnum[1] + 60);
    EXPECT_FALSE(keyed(r, 8, 0)) << "a slide keeps the key as it is";
}

// --- volume ------------------------------------------------------------------

TEST(PlayerVolume, VolumeSetsTheCarrierLevelOnlyAndSlidesClampAt0And63) {
    const uint8_t carrierTl = uint8_t(0x40 + kCarrierSlot[2]);
    const uint8_t modulatorTl = uint8_t(0x40 + kModulatorSlot[2]);
    struct Case {
        const char* what;
        uint8_t effect, param;
        size_t tick;
        uint8_t level;  // 63 - volume
    };
    const Case cases[] = {
        {"C40", 0xC, 40, 0, 23},
        {"C99 counts as 63", 0xC, 99, 0, 0},
        {"A05 turns it down 5 a tick", 0xA, 5, 2, (0x20 + 1) % 64 + 15},
        {"A55 turns it up 5 a tick", 0xA, 55, 2, (0x20 + 1) % 64 - 15},
        {"A down stops at volume 0", 0xA, 49, 5, 63},
        {"A up stops at volume 63", 0xA, 99, 5, 0},
        {"5 slides the volume like A", 0x5, 5, 2, (0x20 + 1) % 64 + 15},
    };
    // Also where both operators sound (additive connection, C0h bit 0 set),
    // the modulator's level stays the instrument's.
    for (const uint8_t connection : {0, 1}) {
        for (const Case& c : cases) {
            Tune t;
            t.instruments[0].second[2] |= 0x80;  // KSL bits, which a volume keeps
            t.instruments[0].second[8] = uint8_t((t.instruments[0].second[8] & 0xFE) | connection);
            t.patterns[0] = pattern({{0, {{2, 4, 1, 1, c.effect, c.param}}}});
            const Replay r = replay(t.bytes(), 6);
            EXPECT_EQ(r.reg(c.tick, carrierTl), 0x80 | c.level) << c.what << ", connection " << int(connection);
            EXPECT_EQ(r.reg(c.tick, modulatorTl), voice(1)[3]) << c.what << ", connection " << int(connection);
        }
    }
}

TEST(PlayerVolume, AVolumeBeforeAnyInstrumentIsWrittenAndAnInstrumentRestoresItsLevel) {
    Tune t;
    t.flags = 1;
    t.patterns[0] = pattern({{0, {{3, 0, 0, 0, 0xC, 63}}}, {1, {{3, 4, 1, 1}}}});
    const Replay r = replay(t.bytes(), 2);
    EXPECT_EQ(pairs(r.steps[0]), (Writes{{uint8_t(0x40 + kCarrierSlot[3]), 0x00}}));
    EXPECT_EQ(r.reg(1, 0x40 + kCarrierSlot[3]), voice(1)[2]);
}

// --- the writes of one step --------------------------------------------------

TEST(PlayerWrites, ANoteKeysOffLoadsItsInstrumentSetsThePitchThenKeysOn) {
    Tune t;
    t.flags = 2;
    t.patterns[0] = pattern({{0, {{7, 3, 10, 1}}}, {1, {{7, 3, 10, 1, 0x1, 4}}}});
    const Replay r = replay(t.bytes(), 3);
    Writes first{{0xB7, 0x00}};
    for (const auto& w : instrumentWrites(7, voice(1))) first.push_back(w);
    first.push_back({0xA7, 0x63});
    first.push_back({0xB7, 0x2E});
    EXPECT_EQ(pairs(r.steps[0]), first);
    EXPECT_TRUE(r.steps[1].empty()) << "nothing between lines";
    // The same note again re-triggers with its key-off, then slides in its own tick.
    Writes again{{0xB7, 0x0E}};
    for (const auto& w : instrumentWrites(7, voice(1))) again.push_back(w);
    for (const auto& w : Writes{{0xA7, 0x63}, {0xB7, 0x2E}, {0xB7, 0x2E}, {0xA7, 0x67}}) again.push_back(w);
    EXPECT_EQ(pairs(r.steps[2]), again);
}

TEST(PlayerWrites, AKeyOffWritesOnlyTheKeyBitAndANamedInstrument) {
    Tune t;
    t.flags = 1;
    t.patterns[0] = pattern({{0, {{1, 3, 10, 1}}}, {1, {{1, 0, 15, 0}}}, {2, {{1, 0, 15, 1}}}});
    const Replay r = replay(t.bytes(), 3);
    EXPECT_EQ(pairs(r.steps[1]), (Writes{{0xB1, 0x0E}}));
    Writes third{{0xB1, 0x0E}};
    for (const auto& w : instrumentWrites(1, voice(1))) third.push_back(w);
    EXPECT_EQ(pairs(r.steps[2]), third);
}

}  // namespace
