// Hand-made RAD 1.0 byte images and a harness that replays them on a fresh
// machine, for the tests of the replay routine.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/machine.h"
#include "src/player.h"
#include "tests/support/machine_fixture.h"

namespace player_test {

// One pattern entry, as the fields are packed into its three or four bytes.
struct Entry {
    uint8_t channel;
    uint8_t octave;
    uint8_t note;
    uint8_t instrument;
    uint8_t effect = 0;
    uint8_t param = 0;
};

// channel byte, note byte (instrument bit 4 in bit 7), instrument/effect byte,
// and the parameter only when there is an effect.
inline void appendEntry(std::vector<uint8_t>& out, const Entry& e, bool last) {
    out.push_back(uint8_t((last ? 0x80 : 0) | e.channel));
    out.push_back(uint8_t(((e.instrument & 0x10) << 3) | (e.octave << 4) | e.note));
    out.push_back(uint8_t(((e.instrument & 0x0F) << 4) | e.effect));
    if (e.effect != 0) out.push_back(e.param);
}

struct Line {
    uint8_t number;
    std::vector<Entry> entries;
};

// Pattern data: the lines as given, the last one flagged.
inline std::vector<uint8_t> pattern(std::initializer_list<Line> lines) {
    std::vector<uint8_t> out;
    size_t i = 0;
    for (const Line& l : lines) {
        out.push_back(uint8_t((++i == lines.size() ? 0x80 : 0) | l.number));
        for (size_t k = 0; k < l.entries.size(); ++k) appendEntry(out, l.entries[k], k + 1 == l.entries.size());
    }
    return out;
}

using InstrumentBytes = std::array<uint8_t, 11>;

// A recognisable voice: bytes 0-7 hold 10h x i + number (so the carrier's
// 40h byte is 20h + number: KSL 0), C0h holds the number's low bits,
// the waveforms its bits 1-0.
inline InstrumentBytes voice(uint8_t number) {
    InstrumentBytes b{};
    for (size_t i = 0; i < 8; ++i) b[i] = uint8_t(0x10 * i + number);
    b[8] = number & 0x0F;
    b[9] = number & 0x03;
    b[10] = (number >> 1) & 0x03;
    return b;
}

struct Tune {
    uint8_t flags = 0x06;              // speed 6, no description
    std::vector<uint8_t> description;  // stored bytes, terminator included
    std::vector<std::pair<uint8_t, InstrumentBytes>> instruments{{1, voice(1)}};
    std::vector<uint8_t> orders{0};
    std::array<std::vector<uint8_t>, 32> patterns{};  // pattern data; empty = offset 0

    // The file: header, description, instruments, orders, offset table, then
    // the pattern data in pattern order.
    std::vector<uint8_t> bytes() const {
        static constexpr char kSignature[] = "RAD by REALiTY!!";
        std::vector<uint8_t> out(kSignature, kSignature + 16);
        out.push_back(0x10);
        out.push_back(flags);
        out.insert(out.end(), description.begin(), description.end());
        for (const auto& [number, b] : instruments) {
            out.push_back(number);
            out.insert(out.end(), b.begin(), b.end());
        }
        out.push_back(0);
        out.push_back(uint8_t(orders.size()));
        out.insert(out.end(), orders.begin(), orders.end());
        const size_t table = out.size();
        out.resize(table + 64, 0);
        for (size_t p = 0; p < patterns.size(); ++p) {
            if (patterns[p].empty()) continue;
            out[table + 2 * p] = uint8_t(out.size());
            out[table + 2 * p + 1] = uint8_t(out.size() >> 8);
            out.insert(out.end(), patterns[p].begin(), patterns[p].end());
        }
        return out;
    }
};

// The OPL writes of each replay step and the registers after it.
struct Replay {
    int16_t initResult = -1;
    std::vector<pc::AdLib::RegisterWrite> initWrites;
    std::vector<std::vector<pc::AdLib::RegisterWrite>> steps;
    std::vector<std::array<uint8_t, 256>> states;

    // Register value after step `tick`.
    uint8_t reg(size_t tick, uint8_t r) const { return states.at(tick)[r]; }
    // Ticks in which channel `ch` is keyed on: a B0h write that sets bit 5
    // where the register had it clear (a note re-triggers with a key-off first).
    std::vector<size_t> keyOns(uint8_t ch) const {
        std::vector<size_t> out;
        bool on = false;
        for (size_t t = 0; t < steps.size(); ++t) {
            bool keyed = false;
            for (const auto& w : steps[t]) {
                if (w.reg != 0xB0 + ch) continue;
                const bool now = (w.value & 0x20) != 0;
                keyed = keyed || (now && !on);
                on = now;
            }
            if (keyed) out.push_back(t);
        }
        return out;
    }
};

// Places the bytes in a DOS memory block, as the demo holds the tune.
inline pc::FarPtr placeInMemory(const std::vector<uint8_t>& bytes) {
    pc::Regs r;
    r.setAh(0x48);
    r.bx = uint16_t(bytes.size() / 16 + 1);
    pc::int86(0x21, r);
    const pc::FarPtr block{r.ax, 0};
    if (!bytes.empty()) {
        std::span<uint8_t> to = pc::bytes(block, uint32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), to.begin());
    }
    return block;
}

// Inits the routine with the bytes (and the length it is told, by default
// theirs) and runs `ticks` replay steps, with interrupts off as under the
// timer interrupt. Runs inside a program of `m`.
inline Replay replayOn(pc::Machine& m, const std::vector<uint8_t>& bytes, size_t ticks, int length = -1) {
    Replay out;
    pc::cli();
    const pc::FarPtr block = placeInMemory(bytes);
    m.adlib().enableWriteLog(true);
    const size_t before = m.adlib().writeLog().size();
    out.initResult = meridovante::InitPlayer(block, uint16_t(length < 0 ? bytes.size() : size_t(length)));
    out.initWrites.assign(m.adlib().writeLog().begin() + long(before), m.adlib().writeLog().end());
    for (size_t t = 0; t < ticks; ++t) {
        const size_t from = m.adlib().writeLog().size();
        meridovante::PlayMusic();
        out.steps.emplace_back(m.adlib().writeLog().begin() + long(from), m.adlib().writeLog().end());
        out.states.push_back(m.adlib().registers());
    }
    return out;
}

// The same on a fresh machine.
inline Replay replay(const std::vector<uint8_t>& bytes, size_t ticks, int length = -1) {
    pc::Machine m(pc::MachineConfig{});
    Replay out;
    testing_support::runProgram(m, [&] { out = replayOn(m, bytes, ticks, length); });
    return out;
}

// Register/value pairs of a list of writes.
inline std::vector<std::pair<uint8_t, uint8_t>> pairs(const std::vector<pc::AdLib::RegisterWrite>& writes) {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const auto& w : writes) out.emplace_back(w.reg, w.value);
    return out;
}

inline constexpr uint8_t kModulatorSlot[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
inline constexpr uint8_t kCarrierSlot[9] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// The register writes that load instrument bytes `b` onto channel `ch`.
inline std::vector<std::pair<uint8_t, uint8_t>> instrumentWrites(uint8_t ch, const InstrumentBytes& b) {
    const uint8_t m = kModulatorSlot[ch], c = kCarrierSlot[ch];
    return {{uint8_t(0x20 + m), b[1]},  {uint8_t(0x20 + c), b[0]}, {uint8_t(0x40 + m), b[3]}, {uint8_t(0x40 + c), b[2]},
            {uint8_t(0x60 + m), b[5]},  {uint8_t(0x60 + c), b[4]}, {uint8_t(0x80 + m), b[7]}, {uint8_t(0x80 + c), b[6]},
            {uint8_t(0xE0 + m), b[10]}, {uint8_t(0xE0 + c), b[9]}, {uint8_t(0xC0 + ch), b[8]}};
}

}  // namespace player_test
