// RAD modules for the tool tests: random tunes within the writer's rules,
// and helpers to write them out and read state dumps.
#pragma once

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/mkdata/tune/rad.h"

namespace rad_test {

using mkdata::rad::Cell;
using mkdata::rad::Module;

inline Cell note(int octave, int n, int instrument, int effect = 0, int param = 0) {
    Cell c;
    c.octave = uint8_t(octave);
    c.note = uint8_t(n);
    c.instrument = uint8_t(instrument);
    c.effect = uint8_t(effect);
    c.param = uint8_t(param);
    return c;
}
inline Cell keyOff(int instrument = 0) { return note(0, mkdata::rad::kKeyOff, instrument); }
inline Cell effectOnly(int effect, int param) { return note(0, 0, 0, effect, param); }

// Every instrument slot filled with random bytes.
inline void randomInstruments(Module& m, std::mt19937& random) {
    for (int n = 1; n <= 31; ++n)
        for (uint8_t& b : m.instruments[uint8_t(n)].bytes) b = uint8_t(random());
}

// A random tune that keeps to the rules under which every RAD 1.0 player
// plays alike: an instrument with every note, no volume effects, no breaks,
// no tone slide onto a C or in a key-off cell, one jump marker, nothing
// sliding before its channel has sounded a note and named a speed. Pitch
// slides up start only from notes low enough never to reach the top of
// octave 7, and slides down from notes high enough never to reach the floor.
// The players also part where an upward slide lands exactly on a block
// boundary (2AEh of one block or 156h of the next): notes of odd F-number
// (C#, D, F#, A, A#, B) and even slide speeds keep every pitch odd on the
// linear scale, so no slide lands on a boundary (a multiple of 344).
inline Module randomAgreeingTune(uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    auto even = [&](int below) { return 2 * pick((below + 1) / 2); };
    static constexpr int kOddNotes[6] = {1, 2, 6, 9, 10, 11};
    auto oddNote = [&] { return kOddNotes[pick(6)]; };
    Module m;
    m.speed = uint8_t(1 + pick(6));
    randomInstruments(m, random);
    m.patterns.resize(10);
    // Pattern 0 opens the tune: every channel sounds a note and names a tone
    // slide's speed before anything slides.
    for (int ch = 0; ch < 9; ++ch) {
        m.patterns[0].lines[0][size_t(ch)] = note(1 + pick(6), oddNote(), 1 + pick(31));
        m.patterns[0].lines[1][size_t(ch)] = note(1 + pick(6), oddNote(), 1 + pick(31), 0x3, 2 + even(30));
    }
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        if (p % 4 == 3) continue;  // some empty patterns
        for (auto& line : m.patterns[p].lines)
            for (Cell& c : line) {
                if (!c.empty() || pick(100) >= 22) continue;
                const int kind = pick(100);
                const int octave = pick(8), n = oddNote(), instrument = 1 + pick(31);
                if (kind < 55) {
                    c = note(octave, n, instrument);
                    const int effect = pick(10);
                    if (effect == 0 && octave <= 5) c = note(octave, n, instrument, 0x1, even(31));
                    if (effect == 1 && octave >= 2) c = note(octave, n, instrument, 0x2, even(99));
                    if (effect == 2) c = note(octave, n, instrument, 0x3, even(40));
                    if (effect == 3) c = note(octave, n, instrument, 0xF, 1 + pick(6));
                } else if (kind < 70) {
                    c = keyOff(pick(2) ? instrument : 0);
                } else {
                    c = pick(2) ? effectOnly(0x3, pick(3) ? even(40) : 0) : effectOnly(0xF, 1 + pick(6));
                }
            }
    }
    const int orders = 8 + pick(12);
    m.orders.push_back(0);
    for (int i = 1; i < orders; ++i) m.orders.push_back(uint8_t(pick(int(m.patterns.size()))));
    const int marker = 1 + pick(orders - 1);
    const int target = (marker + 1 + pick(orders - 1)) % orders;  // anywhere but itself
    m.orders[size_t(marker)] = uint8_t(mkdata::rad::kJump + target);
    return m;
}

inline std::string writeTune(const Module& m, const std::string& path) {
    const std::vector<uint8_t> bytes = mkdata::rad::write(m);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

}  // namespace rad_test
