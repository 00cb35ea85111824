// The RAD 1.0 writer, its reader, its rule checks and the score that feeds it.
#include <gtest/gtest.h>

#include "tests/tools/rad_tunes.h"
#include "tools/mkdata/tune/score.h"

using namespace rad_test;
namespace rad = mkdata::rad;

namespace {

TEST(RadWriter, WritesTheLayoutByteForByte) {
    Module m;
    m.description = "ab\n   c";
    m.speed = 5;
    m.instruments[17].bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    m.instruments[2].bytes = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B};
    m.orders = {0, 2, rad::kJump + 1};
    m.patterns.resize(3);
    m.patterns[0].lines[1][3] = note(4, 1, 17);
    m.patterns[0].lines[5][0] = effectOnly(0xF, 0);
    m.patterns[0].lines[5][8] = note(7, 12, 2, 0x2, 7);
    m.patterns[2].lines[63][1] = keyOff();
    const std::vector<uint8_t> bytes = rad::write(m);

    std::vector<uint8_t> expected = {'R', 'A', 'D', ' ', 'b',  'y',      ' ', 'R', 'E',  'A',  'L', 'i',
                                     'T', 'Y', '!', '!', 0x10, 0x80 | 5, 'a', 'b', 0x01, 0x03, 'c', 0x00};
    for (uint8_t n : {2, 17}) {  // ascending, whatever the order of definition
        expected.push_back(n);
        expected.insert(expected.end(), m.instruments[n].bytes.begin(), m.instruments[n].bytes.end());
    }
    for (uint8_t b : {0x00, 3, 0, 2, 0x81}) expected.push_back(b);
    const std::vector<uint8_t> pattern0 = {
        0x01, 0x83, 0xC1, 0x10,        // line 1; channel 3, the last entry; instrument 17 = bit 7 + 1, octave 4 note 1
        0x85, 0x00, 0x00, 0x0F, 0x00,  // line 5, the last line; channel 0: no note, F00, a parameter all the same
        0x88, 0x7C, 0x22, 0x07,        // channel 8: octave 7 note 12, instrument 2, effect 2 07
    };
    const std::vector<uint8_t> pattern2 = {0xBF, 0x81, 0x0F, 0x00};  // line 63: channel 1, key-off
    const size_t table = expected.size();
    expected.resize(table + 64, 0);  // pattern 1 is empty: offset 0
    for (const auto& [number, data] : {std::pair{0, &pattern0}, std::pair{2, &pattern2}}) {
        expected[table + 2 * size_t(number)] = uint8_t(expected.size());
        expected[table + 2 * size_t(number) + 1] = uint8_t(expected.size() >> 8);
        expected.insert(expected.end(), data->begin(), data->end());
    }
    EXPECT_EQ(bytes, expected);
}

TEST(RadWriter, WhatItWritesReadsBackUnchanged) {
    std::vector<Module> modules;
    for (uint32_t seed = 1; seed <= 6; ++seed) modules.push_back(randomAgreeingTune(seed));
    Module odd = randomAgreeingTune(7);
    odd.description = "line one\n  two     spaces\n\n" + std::string(40, ' ') + "x";
    odd.patterns[1].lines[3][4] = note(2, 13, 20, 0xC, 64);  // what the writer allows but players part on
    odd.patterns[1].lines[4][4] = note(0, 0, 5, 0xD, 0);
    odd.patterns.resize(12);  // trailing empty patterns named by the order list
    odd.orders.push_back(11);
    modules.push_back(odd);
    for (const Module& m : modules) {
        Module back;
        std::string error;
        ASSERT_TRUE(rad::read(rad::write(m), back, error)) << error;
        EXPECT_EQ(back, m);
    }
}

TEST(RadWriter, RefusesWhatTheLayoutCannotHold) {
    struct Case {
        const char* what;
        std::function<void(Module&)> spoil;
    };
    const Case cases[] = {
        {"speed 0", [](Module& m) { m.speed = 0; }},
        {"speed 32", [](Module& m) { m.speed = 32; }},
        {"instrument 32", [](Module& m) { m.instruments[32] = {}; }},
        {"an empty order list", [](Module& m) { m.orders.clear(); }},
        {"129 orders", [](Module& m) { m.orders.assign(129, 0); }},
        {"a marker at position 0", [](Module& m) { m.orders[0] = rad::kJump + 1; }},
        {"a marker past the list", [](Module& m) { m.orders[1] = uint8_t(rad::kJump + m.orders.size()); }},
        {"an order naming no pattern", [](Module& m) { m.orders[1] = 40; }},
        {"a parameter above 99", [](Module& m) { m.patterns[0].lines[9][0] = note(3, 1, 1, 0x1, 100); }},
        {"a parameter without an effect", [](Module& m) { m.patterns[0].lines[9][0].param = 3; }},
        {"a control character in the description", [](Module& m) { m.description = "a\tb"; }},
    };
    for (const Case& c : cases) {
        Module m = randomAgreeingTune(1);
        ASSERT_TRUE(rad::layoutProblems(m).empty());
        c.spoil(m);
        EXPECT_FALSE(rad::layoutProblems(m).empty()) << c.what;
        EXPECT_THROW(rad::write(m), std::invalid_argument) << c.what;
    }
}

TEST(RadWriter, NamesEveryFeatureThePlayersPlayDifferently) {
    struct Case {
        const char* what;
        Cell cell;
    };
    const Case cases[] = {
        {"a note without an instrument", note(4, 1, 0)},
        {"an instrument without a note", note(0, 0, 1)},
        {"an undefined instrument", note(4, 1, 7)},
        {"a volume", effectOnly(0xC, 30)},
        {"a volume slide", effectOnly(0xA, 3)},
        {"a tone slide with a volume slide", note(4, 1, 1, 0x5, 3)},
        {"a break", effectOnly(0xD, 0)},
        {"a tone slide onto a C", note(4, 12, 1, 0x3, 4)},
        {"a tone slide in a key-off cell", note(0, 15, 0, 0x3, 4)},
        {"an invalid note", note(4, 13, 1)},
        {"note 0 with an octave", note(4, 0, 1)},
    };
    for (const Case& c : cases) {
        Module m;
        m.instruments[1] = {};
        m.orders = {0};
        m.patterns.resize(1);
        m.patterns[0].lines[0][2] = note(4, 1, 1);
        m.patterns[0].lines[1][2] = note(4, 3, 1, 0x3, 2);  // a tone slide's speed named
        ASSERT_TRUE(rad::agreementProblems(m).empty());
        m.patterns[0].lines[5][2] = c.cell;
        EXPECT_EQ(rad::agreementProblems(m).size(), 1u) << c.what;
    }
    Module markers = randomAgreeingTune(1);
    markers.orders.back() = rad::kJump + 1;
    markers.orders[markers.orders.size() - 2] = rad::kJump + 2;
    EXPECT_FALSE(rad::agreementProblems(markers).empty()) << "two jump markers";
}

TEST(RadWriter, FollowsTheTuneInPlayingOrderForSlidesBeforeTheirTime) {
    Module m;
    m.instruments[1] = {};
    m.orders = {1, 0};
    m.patterns.resize(2);
    m.patterns[0].lines[0][0] = effectOnly(0x2, 4);  // played second: channel 0 has sounded by then
    m.patterns[1].lines[0][0] = note(3, 1, 1);
    m.patterns[1].lines[1][1] = effectOnly(0x2, 4);     // channel 1 has not
    m.patterns[1].lines[2][0] = note(3, 2, 1, 0x3, 0);  // no speed named yet on channel 0
    m.patterns[1].lines[3][0] = note(3, 6, 1, 0x3, 5);
    m.patterns[1].lines[4][0] = effectOnly(0x3, 0);  // now there is
    const std::vector<std::string> problems = rad::agreementProblems(m);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("pattern 1 line 1 channel 1"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("pattern 1 line 2 channel 0"), std::string::npos) << problems[1];
}

TEST(RadWriter, PitchesInScientificNotationMapOntoNoteAndOctave) {
    struct Case {
        int midi;
        bool fits;
        uint8_t note, octave;
    };
    const Case cases[] = {
        {13, true, 1, 0},    // C#0, the lowest
        {12, false, 0, 0},   // C0 cannot be written
        {60, true, 12, 3},   // middle C: octave 3, note 12
        {69, true, 9, 4},    // A4
        {107, true, 11, 7},  // B7
        {108, true, 12, 7},  // C8, the top
        {109, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t n = 0, o = 0;
        EXPECT_EQ(rad::cellPitch(c.midi, n, o), c.fits) << c.midi;
        if (c.fits) {
            EXPECT_EQ(n, c.note) << c.midi;
            EXPECT_EQ(o, c.octave) << c.midi;
        }
    }
}

// --- the score -----------------------------------------------------------------

constexpr const char* kScore = R"(# a comment
title one
title two
speed 4
instrument soft
  mod mult=2 tl=30 ar=6 dr=2 sl=3 rr=5 sus am
  car mult=1 tl=14 ksl=2 ar=5 dr=2 sl=2 rr=5 vib ksr wave=3
  feedback 3
  connection add
instrument hard
  car tl=0
phrase up @hard C4 E4:2 G4/F03   # 4 lines
phrase down
  G4 E4 C#4:2
pattern a
  ch0 @soft C#4:4 = -:3 ( D4 - )*2 $up $up+2
  ch0 $down-12 -:40
  ch8 @hard Bb2:64
pattern b
order a b a
)";

TEST(Score, ReadsInstrumentsPhrasesRepeatsAndTranspositions) {
    Module m;
    std::string error;
    ASSERT_TRUE(mkdata::score::parse(kScore, m, error)) << error;
    EXPECT_EQ(m.description, "one\ntwo");
    EXPECT_EQ(m.speed, 4);
    ASSERT_EQ(m.instruments.size(), 2u);
    const rad::Instrument soft{{0x10 | 0x40 | 0x01 /* ksr vib mult 1 */, 0x80 | 0x20 | 0x02, 0x80 | 14, 30, 0x52, 0x62,
                                0x25, 0x35, 0x07, 3, 0}};
    EXPECT_EQ(m.instruments[1], soft);
    EXPECT_EQ(m.orders, (std::vector<uint8_t>{0, 1, 0}));
    ASSERT_EQ(m.patterns.size(), 2u);
    EXPECT_TRUE(m.patterns[1].empty());

    std::vector<Cell> ch0;
    for (const auto& line : m.patterns[0].lines) ch0.push_back(line[0]);
    const std::vector<Cell> start = {
        note(4, 1, 1),
        {},
        {},
        {},
        keyOff(),
        {},
        {},
        {},
        note(4, 2, 1),
        {},
        note(4, 2, 1),
        {},  // C#4:4 = -:3 (D4 -)*2
        note(3, 12, 2),
        note(4, 4, 2),
        {},
        note(4, 7, 2, 0xF, 3),  // $up: middle C is octave 3 note 12
        note(4, 2, 2),
        note(4, 6, 2),
        {},
        note(4, 9, 2, 0xF, 3),  // $up+2
        note(3, 7, 2),
        note(3, 4, 2),
        note(3, 1, 2),
        {},  // $down-12, still with @hard
    };
    ASSERT_EQ(ch0.size(), 64u);
    EXPECT_EQ(std::vector<Cell>(ch0.begin(), ch0.begin() + long(start.size())), start);
    EXPECT_EQ(m.patterns[0].lines[0][8], note(2, 10, 2));
    EXPECT_TRUE(m.patterns[0].lines[0][1].empty());
}

TEST(Score, ReportsMistakesWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"pattern a\n  ch0 -:63\norder a\n", "line 2: channel 0 holds 63 lines, not 64"},
        {"instrument x\npattern a\n  ch0 C4:64\norder a\n", "line 3: a note before any @instrument"},
        {"instrument x\npattern a\n  ch0 @x C0:64\norder a\n", "line 3: a note out of the range"},
        {"instrument x\npattern a\n  ch0 @x\n  ch0 ( C4 -:63\norder a\n", "line 4: a ( without its )"},
        {"instrument x\npattern a\n  ch0 @x $nothing\norder a\n", "line 3: unknown phrase nothing"},
        {"instrument x\n  car tl=64\n", "line 2: tl takes 0-63"},
        {"instrument x\n  car loud\n", "line 2: unknown operator setting loud"},
        {"pattern a\n  ch9 -:64\n", "line 2: a pattern line starts with ch0-ch8"},
        {"pattern a\n  ch0 -/G01:64\n", "line 2: an effect is /E followed by two decimal digits"},
        {"speed 0\n", "line 1: speed takes one number, 1-31"},
        {"order a\n", "line 1: order names the unknown pattern a"},
        {"pattern a\n", "no order list"},
        {"tempo 3\n", "line 1: unknown keyword tempo"},
        {"phrase p $p\npattern a\n  ch0 $p\norder a\n", "phrases nest too deep"},
    };
    for (const Case& c : cases) {
        Module m;
        std::string error;
        EXPECT_FALSE(mkdata::score::parse(c.text, m, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for:\n" << c.text;
    }
}

}  // namespace
