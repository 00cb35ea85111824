// Our replay routine (radplay --state-dump) against libadplug's RAD player
// (the test-only rad_oracle), register state after every tick: equal for
// every tune that keeps to the writer's rules; where the two players are
// known to disagree, ours follows the 1995 routine and the difference is
// exactly the one stated.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/support/run_binary.h"
#include "tests/tools/rad_tunes.h"

using namespace rad_test;
using namespace testing_support;

namespace {

constexpr uint8_t kCarrierSlot[9] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};
constexpr uint8_t kModulatorSlot[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

using State = std::array<uint8_t, 256>;

std::vector<State> parseStates(const std::string& text) {
    std::vector<State> out;
    for (const std::string& line : lines(text)) {
        if (line.size() != 512) break;
        State s{};
        for (size_t i = 0; i < 256; ++i) s[i] = uint8_t(std::stoi(line.substr(2 * i, 2), nullptr, 16));
        out.push_back(s);
    }
    return out;
}

struct Dumps {
    std::vector<State> ours, theirs;
};

Dumps play(const std::string& tune, size_t ticks, const ScratchFolder& scratch) {
    Dumps d;
    const BinaryRun ours =
        runBinary(MERIDOVANTE_BINARY_DIR "/radplay", {tune, "--state-dump", std::to_string(ticks), "-"}, scratch);
    EXPECT_EQ(ours.status, 0) << ours.err;
    const BinaryRun theirs = runBinary(RAD_ORACLE, {tune, std::to_string(ticks)}, scratch);
    EXPECT_EQ(theirs.status, 0) << theirs.err;
    d.ours = parseStates(ours.out);
    d.theirs = parseStates(theirs.out);
    EXPECT_EQ(d.ours.size(), ticks);
    EXPECT_EQ(d.theirs.size(), ticks);
    return d;
}

// The registers both players drive: 01h and 20h-F5h; of C0h-C8h only the
// feedback and connection bits (AdPlug sets the OPL3's panning bits).
uint8_t comparable(const State& s, int reg) {
    return reg >= 0xC0 && reg <= 0xC8 ? s[size_t(reg)] & 0x0F : s[size_t(reg)];
}

struct Difference {
    size_t tick;
    int reg;
    uint8_t ours, theirs;
};

// Differences between ours at tick t + lag and theirs at tick t.
std::vector<Difference> differences(const Dumps& d, size_t from = 0, size_t lag = 0) {
    std::vector<Difference> out;
    for (size_t t = from; t + lag < d.ours.size() && t < d.theirs.size(); ++t)
        for (int reg = 0x01; reg <= 0xF5; ++reg) {
            if (reg > 0x01 && reg < 0x20) continue;
            const uint8_t a = comparable(d.ours[t + lag], reg), b = comparable(d.theirs[t], reg);
            if (a != b) out.push_back({t, reg, a, b});
        }
    return out;
}

std::string describe(const std::vector<Difference>& diffs) {
    std::string text;
    for (size_t i = 0; i < diffs.size() && i < 8; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "\n  tick %zu reg %02Xh: ours %02Xh, libadplug %02Xh", diffs[i].tick,
                      diffs[i].reg, diffs[i].ours, diffs[i].theirs);
        text += line;
    }
    if (diffs.size() > 8) text += "\n  ... " + std::to_string(diffs.size()) + " in all";
    return text;
}

// --- where both must agree, register for register -----------------------------

TEST(RadDifferential, OurTuneAgreesForAWholeLoopAndBeyond) {
    ScratchFolder scratch;
    const Dumps d = play(MERIDOVANTE_SOURCE_DIR "/data/morvenda.rad", 6000, scratch);
    const auto diffs = differences(d);
    EXPECT_TRUE(diffs.empty()) << describe(diffs);
}

TEST(RadDifferential, EveryNoteOfEveryOctaveOnEveryChannelAgrees) {
    // Each channel walks all 96 notes with every instrument in turn, keyed
    // off between notes, each channel a few steps behind the previous one;
    // then an empty pattern and a marker back to the start.
    Module m;
    m.speed = 2;
    std::mt19937 random(96);
    randomInstruments(m, random);
    m.patterns.resize(4);
    for (int ch = 0; ch < 9; ++ch)
        for (int i = 0; i < 96; ++i) {
            const int step = 2 * i + ch;
            auto& line = m.patterns[size_t(step / 64)].lines[size_t(step % 64)];
            line[size_t(ch)] = note(i / 12, 1 + i % 12, 1 + (i + ch) % 31);
            auto& next = m.patterns[size_t((step + 1) / 64)].lines[size_t((step + 1) % 64)];
            if (step + 1 < 192) next[size_t(ch)] = keyOff();
        }
    m.orders = {0, 1, 2, 3, mkdata::rad::kJump + 1};
    ASSERT_TRUE(mkdata::rad::agreementProblems(m).empty());
    ScratchFolder scratch;
    const Dumps d = play(writeTune(m, scratch.path("scale.rad")), 3200, scratch);
    const auto diffs = differences(d);
    EXPECT_TRUE(diffs.empty()) << describe(diffs);
}

TEST(RadDifferential, RandomTunesWithinTheWriterRulesAgree) {
    // Notes in every octave with every instrument, key-offs with and without
    // instruments, pitch slides both ways, tone slides with and without notes
    // (300 too), speed changes, empty patterns and one jump marker, in random
    // combinations.
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        const Module m = randomAgreeingTune(seed);
        ASSERT_TRUE(mkdata::rad::agreementProblems(m).empty()) << "seed " << seed;
        ScratchFolder scratch;
        const Dumps d = play(writeTune(m, scratch.path("random.rad")), 3500, scratch);
        const auto diffs = differences(d);
        EXPECT_TRUE(diffs.empty()) << "seed " << seed << describe(diffs);
    }
}

// --- where they disagree: ours follows the 1995 routine ------------------------

Module smallTune() {
    Module m;
    m.speed = 3;
    for (int n = 1; n <= 4; ++n) {
        auto& b = m.instruments[uint8_t(n)].bytes;
        for (size_t k = 0; k < b.size(); ++k) b[k] = uint8_t(0x11 * n + k);
        b[2] = uint8_t(0x10 + n);  // carrier level 16 + n
        b[8] = 0x0E;               // feedback 7, FM
    }
    m.orders = {0};
    m.patterns.resize(1);
    return m;
}

std::set<int> registersOf(const std::vector<Difference>& diffs) {
    std::set<int> out;
    for (const Difference& d : diffs) out.insert(d.reg);
    return out;
}

std::set<int> operatorRegisters(int ch) {
    std::set<int> out;
    for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0}) {
        out.insert(base + kModulatorSlot[ch]);
        out.insert(base + kCarrierSlot[ch]);
    }
    return out;
}

struct Disagreement {
    const char* what;
    std::function<std::vector<uint8_t>()> tune;
    // The registers that differ, and nothing else.
    std::set<int> registers;
    // A check of the values, for each difference.
    std::function<bool(const Difference&)> values = [](const Difference&) { return true; };
};

std::vector<uint8_t> bytesOf(const Module& m) { return mkdata::rad::write(m); }

TEST(RadDifferential, WhereThePlayersDisagreeOursFollowsThe1995Routine) {
    const Disagreement cases[] = {
        {"a note without an instrument after a key-off: ours keys it on, theirs stays silent",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = keyOff(), l[8][0] = note(4, 5, 0), l[16][0] = note(4, 3, 1);
             return bytesOf(m);
         },
         {0xB0},
         [](const Difference& d) { return d.ours == (d.theirs | 0x20) && !(d.theirs & 0x20); }},
        {"volume: ours sets the carrier level to 63 - v, theirs scales the instrument's",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = effectOnly(0xC, 32), l[8][0] = effectOnly(0xC, 64);
             l[12][0] = note(4, 1, 2), l[16][0] = effectOnly(0xA, 5), l[24][0] = effectOnly(0xA, 55);
             return bytesOf(m);
         },
         {0x40 + kCarrierSlot[0]}},
        {"a volume before any instrument: ours writes it, theirs only keeps it",
         [] {
             Module m = smallTune();
             m.patterns[0].lines[0][1] = effectOnly(0xC, 20);
             m.patterns[0].lines[4][1] = note(4, 1, 1);
             return bytesOf(m);
         },
         {0x40 + kCarrierSlot[1]},
         [](const Difference& d) { return d.tick < 12 ? d.ours == 63 - 20 && d.theirs == 0 : true; }},
        {"an instrument without a note: ours loads nothing, theirs loads it",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = note(0, 0, 2), l[8][0] = note(4, 3, 0);
             return bytesOf(m);
         },
         operatorRegisters(0)},
        {"5xx: theirs also takes xx as the tone slide's speed",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = note(4, 8, 1, 0x3, 1), l[8][0] = effectOnly(0x5, 10);
             return bytesOf(m);
         },
         {0x40 + kCarrierSlot[0], 0xA0}},
        {"a tone slide onto a C: ours ends on the next block's 156h, theirs on 2AEh",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = note(4, 12, 1, 0x3, 10);
             for (int k = 5; k < 30; ++k) l[size_t(k)][0] = effectOnly(0x3, 0);
             return bytesOf(m);
         },
         {0xA0, 0xB0},
         [](const Difference& d) {
             return d.reg == 0xA0 ? d.ours == 0x56 && d.theirs == 0xAE : d.ours == 0x35 && d.theirs == 0x32;
         }},
        {"a pitch slide up that lands on a block boundary: ours takes the next block's 156h, theirs 2AEh",
         [] {
             Module m = smallTune();
             m.patterns[0].lines[0][0] = note(3, 11, 1, 0x1, 13);  // 39 below block 4, in three steps
             return bytesOf(m);
         },
         {0xA0, 0xB0},
         [](const Difference& d) {
             return d.reg == 0xA0 ? d.ours == 0x56 && d.theirs == 0xAE : d.ours == 0x31 && d.theirs == 0x2E;
         }},
        {"a slide to the top of octave 7: ours stops at 2ADh, theirs at 2AEh",
         [] {
             Module m = smallTune();
             m.patterns[0].lines[0][0] = note(7, 11, 1, 0x1, 20);
             m.patterns[0].lines[4][0] = effectOnly(0x1, 20);
             return bytesOf(m);
         },
         {0xA0},
         [](const Difference& d) { return d.ours == 0xAD && d.theirs == 0xAE; }},
        {"3xx in a key-off cell: ours ignores the entry, theirs slides on",
         [] {
             Module m = smallTune();
             auto& l = m.patterns[0].lines;
             l[0][0] = note(4, 1, 1), l[4][0] = note(4, 8, 1, 0x3, 2), l[8][0] = note(0, 15, 0, 0x3, 3);
             return bytesOf(m);
         },
         {0xA0}},
        {"a slide before the channel's first note: ours keeps the pitch at the bottom, theirs wraps around",
         [] {
             Module m = smallTune();
             m.patterns[0].lines[0][0] = effectOnly(0x2, 5);
             return bytesOf(m);
         },
         {0xA0, 0xB0},
         [](const Difference& d) { return d.ours == (d.reg == 0xA0 ? 0x56 : 0x01); }},
        {"a tone slide before any speed was named: ours moves 1 a tick, theirs stands still",
         [] {
             Module m = smallTune();
             m.patterns[0].lines[0][0] = note(3, 7, 1);
             m.patterns[0].lines[1][0] = note(3, 9, 1, 0x3, 0);
             return bytesOf(m);
         },
         {0xA0},
         [](const Difference& d) { return d.ours > d.theirs && d.ours - d.theirs <= 3; }},
        {"a chain of markers: ours follows it to its end, theirs makes one hop",
         [] {
             Module m = smallTune();
             m.speed = 1;
             m.orders = {0, 0x82, 0x83, 1, 2};
             m.patterns.resize(3);
             for (int p = 0; p < 3; ++p) m.patterns[size_t(p)].lines[0][0] = note(p + 1, 1, 1);
             return bytesOf(m);
         },
         {0xB0},
         [](const Difference& d) { return d.tick >= 64; }},
        {"a line stored out of order: ours never plays it, theirs plays it late",
         [] {
             Module m = smallTune();
             m.speed = 1;
             auto& l = m.patterns[0].lines;
             l[10][0] = note(3, 1, 1), l[11][0] = note(3, 5, 1), l[20][0] = note(3, 8, 1);
             std::vector<uint8_t> bytes = bytesOf(m);
             // Renumber the stored line 11 as line 5: its line byte follows
             // line 10's byte and its one three-byte entry.
             const size_t data = bytes.size() - 12;
             EXPECT_EQ(bytes[data], 10);
             EXPECT_EQ(bytes[data + 4], 11);
             bytes[data + 4] = 5;
             return bytes;
         },
         {0xA0, 0xB0}},
    };
    for (const Disagreement& c : cases) {
        ScratchFolder scratch;
        const std::string path = scratch.path("case.rad");
        const std::vector<uint8_t> bytes = c.tune();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const Dumps d = play(path, 200, scratch);
        const auto diffs = differences(d);
        ASSERT_FALSE(diffs.empty()) << c.what << ": the difference shows";
        EXPECT_EQ(registersOf(diffs), c.registers) << c.what << describe(diffs);
        for (const Difference& diff : diffs) {
            EXPECT_TRUE(c.values(diff)) << c.what << describe({diff});
            if (!c.values(diff)) break;
        }
    }
}

TEST(RadDifferential, ABreakAddsATickInOursAndEndsTheLineWhereTheirsPlaysItOut) {
    Module m = smallTune();
    m.orders = {0, 1};
    m.patterns.resize(2);
    auto& l = m.patterns[0].lines;
    l[0][0] = note(4, 1, 1), l[8][0] = note(4, 3, 1), l[8][1] = effectOnly(0xD, 4), l[8][2] = note(4, 5, 1);
    auto& next = m.patterns[1].lines;
    next[2][0] = note(3, 1, 1), next[4][0] = note(3, 5, 1), next[6][0] = note(3, 8, 1);
    ScratchFolder scratch;
    const Dumps d = play(writeTune(m, scratch.path("break.rad")), 200, scratch);
    const size_t breakTick = 8 * 3;
    std::vector<Difference> before = differences(d);
    std::erase_if(before, [&](const Difference& x) { return x.tick >= breakTick; });
    EXPECT_TRUE(before.empty()) << describe(before);
    // From the break on, ours is one tick behind; and theirs played the note
    // after the break on channel 2.
    const auto after = differences(d, breakTick, 1);
    std::set<int> channel2 = operatorRegisters(2);
    for (int r : {0xA2, 0xB2, 0xC2}) channel2.insert(r);
    EXPECT_EQ(registersOf(after), channel2) << describe(after);
}

}  // namespace
