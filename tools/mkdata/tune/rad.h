// RAD 1.0 modules: an in-memory model, the file writer and a reader.
//
// The writer keeps to the layout every RAD 1.0 player understands: the full
// signature, flags with only the description bit and a speed of 1-31,
// instruments ascending and ended by 00h, an order list of 1-128 entries,
// pattern offsets from the start of the file (0 for an empty pattern), only
// non-empty lines and entries, each with its last-flag, and a parameter byte
// exactly when there is an effect.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace mkdata::rad {

inline constexpr int kChannels = 9;
inline constexpr int kLines = 64;
inline constexpr int kMaxPatterns = 32;
inline constexpr int kMaxOrders = 128;
inline constexpr uint8_t kKeyOff = 15;
inline constexpr uint8_t kJump = 0x80;  // order entry 80h + n jumps to position n

// Effects by their digit.
enum Effect : uint8_t {
    kPortaUp = 0x1,
    kPortaDown = 0x2,
    kTonePorta = 0x3,
    kTonePortaVolSlide = 0x5,
    kVolSlide = 0xA,
    kSetVolume = 0xC,
    kBreak = 0xD,
    kSetSpeed = 0xF,
};

struct Cell {
    uint8_t note = 0;        // 1-12 = C#..C (the C above B), 15 = key-off, 0 = none
    uint8_t octave = 0;      // 0-7
    uint8_t instrument = 0;  // 1-31, 0 = none
    uint8_t effect = 0;      // 0-F
    uint8_t param = 0;       // 0-99

    bool empty() const { return note == 0 && octave == 0 && instrument == 0 && effect == 0 && param == 0; }
    friend bool operator==(const Cell&, const Cell&) = default;
};

using Line = std::array<Cell, kChannels>;

struct Pattern {
    std::array<Line, kLines> lines{};

    bool empty() const;
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

// The 11 bytes in file order: 20h car, 20h mod, 40h car, 40h mod, 60h car,
// 60h mod, 80h car, 80h mod, C0h, E0h car, E0h mod.
struct Instrument {
    std::array<uint8_t, 11> bytes{};
    friend bool operator==(const Instrument&, const Instrument&) = default;
};

struct Module {
    std::string description;  // '\n' between lines; empty = none stored
    uint8_t speed = 6;
    std::map<uint8_t, Instrument> instruments;  // by number, 1-31
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;  // by number; an empty one is stored as offset 0
    friend bool operator==(const Module&, const Module&) = default;
};

// Why the module cannot be written as a well-formed file; empty when it can.
std::vector<std::string> layoutProblems(const Module& module);
// What in the module plays differently in the 1995 routine and in AdPlug's
// player: notes without instruments, instruments without notes, volume
// effects, breaks, tone slides onto a C or in a key-off cell, more than one
// jump marker, invalid notes, and, in playing order, slides on a channel
// before its first note and tone slides before any speed was named. Empty
// when both play it register for register, but for pitch slides up that
// reach the top of octave 7, which depend on the pitch reached and are left
// to the composer.
std::vector<std::string> agreementProblems(const Module& module);

// The file. Throws std::invalid_argument when layoutProblems is not empty.
std::vector<uint8_t> write(const Module& module);
// Reads a file that keeps to the writer's layout; false with the reason otherwise.
bool read(std::span<const uint8_t> file, Module& module, std::string& error);

// Note and octave of a pitch in scientific notation (C4 = middle C, MIDI 60):
// the C of octave o is stored as note 12 of octave o - 1.
bool cellPitch(int midi, uint8_t& note, uint8_t& octave);

}  // namespace mkdata::rad
