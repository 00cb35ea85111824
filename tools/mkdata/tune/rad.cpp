#include "tools/mkdata/tune/rad.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace mkdata::rad {

namespace {

constexpr char kSignature[] = "RAD by REALiTY!!";
constexpr uint8_t kVersion = 0x10;
constexpr uint8_t kHasDescription = 0x80;
constexpr int kTableBytes = 2 * kMaxPatterns;

std::string where(int pattern, int line, int channel) {
    char text[48];
    std::snprintf(text, sizeof text, "pattern %d line %d channel %d", pattern, line, channel);
    return text;
}

bool isPattern(uint8_t order) { return order < kMaxPatterns; }

void encodeDescription(const std::string& text, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            out.push_back(0x01);
            ++i;
            continue;
        }
        size_t spaces = 0;
        while (i + spaces < text.size() && text[i + spaces] == ' ' && spaces < 0x1F) ++spaces;
        if (spaces >= 2) {
            out.push_back(uint8_t(spaces));
            i += spaces;
        } else {
            out.push_back(uint8_t(text[i]));
            ++i;
        }
    }
    out.push_back(0x00);
}

}  // namespace

bool Pattern::empty() const {
    for (const Line& line : lines)
        for (const Cell& c : line)
            if (!c.empty()) return false;
    return true;
}

bool cellPitch(int midi, uint8_t& note, uint8_t& octave) {
    const int pitchClass = midi % 12;
    int scientificOctave = midi / 12 - 1;
    int n = pitchClass;
    if (pitchClass == 0) {
        n = 12;
        --scientificOctave;
    }
    if (midi < 0 || scientificOctave < 0 || scientificOctave > 7) return false;
    note = uint8_t(n);
    octave = uint8_t(scientificOctave);
    return true;
}

std::vector<std::string> layoutProblems(const Module& m) {
    std::vector<std::string> problems;
    if (m.speed < 1 || m.speed > 31) problems.push_back("the speed must be 1-31");
    for (char ch : m.description)
        if (ch != '\n' && uint8_t(ch) < 0x20) problems.push_back("the description holds a control character");
    for (const auto& [number, instrument] : m.instruments)
        if (number < 1 || number > 31) problems.push_back("instrument numbers are 1-31");
    if (m.orders.empty() || m.orders.size() > size_t(kMaxOrders))
        problems.push_back("the order list holds 1-128 entries");
    if (m.patterns.size() > size_t(kMaxPatterns)) problems.push_back("at most 32 patterns");
    for (size_t i = 0; i < m.orders.size(); ++i) {
        const uint8_t o = m.orders[i];
        if (o >= kJump) {
            if (i == 0) problems.push_back("no jump marker at position 0");
            if (size_t(o - kJump) >= m.orders.size()) problems.push_back("a jump marker points past the order list");
        } else if (!isPattern(o) || o >= m.patterns.size()) {
            problems.push_back("order entry " + std::to_string(i) + " names no pattern");
        }
    }
    for (size_t p = 0; p < m.patterns.size(); ++p)
        for (int l = 0; l < kLines; ++l)
            for (int ch = 0; ch < kChannels; ++ch) {
                const Cell& c = m.patterns[p].lines[size_t(l)][size_t(ch)];
                if (c.note > 15 || c.octave > 7 || c.instrument > 31 || c.effect > 15 || c.param > 99)
                    problems.push_back(where(int(p), l, ch) + ": a field out of range");
                if (c.effect == 0 && c.param != 0)
                    problems.push_back(where(int(p), l, ch) + ": a parameter without an effect");
            }
    return problems;
}

namespace {

// What depends on a channel's past, walked in playing order (following the
// marker, up to the first position played twice): a slide on a channel that
// has not sounded a note yet starts from F-number 0, which one player clamps
// and the other wraps; a tone slide before any 3xx named a speed moves at 1
// in one player and not at all in the other.
void playOrderProblems(const Module& m, std::vector<std::string>& problems) {
    std::vector<bool> visited(m.orders.size(), false);
    std::array<bool, kChannels> sounded{}, speedSet{};
    for (size_t pos = 0; pos < m.orders.size() && !visited[pos];) {
        visited[pos] = true;
        const uint8_t o = m.orders[pos];
        if (o >= kJump) {
            pos = size_t(o - kJump);
            continue;
        }
        ++pos;
        if (!isPattern(o) || o >= m.patterns.size()) continue;
        for (int l = 0; l < kLines; ++l)
            for (int ch = 0; ch < kChannels; ++ch) {
                const Cell& c = m.patterns[o].lines[size_t(l)][size_t(ch)];
                const bool pitched = c.note >= 1 && c.note <= 12;
                const bool slide = c.effect == kPortaUp || c.effect == kPortaDown || c.effect == kTonePorta ||
                                   c.effect == kTonePortaVolSlide;
                const bool tonePorta = c.effect == kTonePorta || c.effect == kTonePortaVolSlide;
                const std::string at = where(int(o), l, ch);
                if (slide && !sounded[size_t(ch)] && (tonePorta || !pitched))
                    problems.push_back(at + ": a slide on a channel that has not sounded a note");
                if (c.effect == kTonePorta && c.param == 0 && !speedSet[size_t(ch)])
                    problems.push_back(at + ": a tone slide before any speed was named");
                if (c.effect == kTonePorta && c.param != 0) speedSet[size_t(ch)] = true;
                if (pitched && c.effect != kTonePorta) sounded[size_t(ch)] = true;
            }
    }
}

}  // namespace

std::vector<std::string> agreementProblems(const Module& m) {
    std::vector<std::string> problems;
    playOrderProblems(m, problems);
    size_t markers = 0;
    for (uint8_t o : m.orders)
        if (o >= kJump) ++markers;
    if (markers > 1) problems.push_back("more than one jump marker");
    for (size_t p = 0; p < m.patterns.size(); ++p)
        for (int l = 0; l < kLines; ++l)
            for (int ch = 0; ch < kChannels; ++ch) {
                const Cell& c = m.patterns[p].lines[size_t(l)][size_t(ch)];
                const std::string at = where(int(p), l, ch);
                const bool pitched = c.note >= 1 && c.note <= 12;
                const bool noteByte = c.note != 0 || c.octave != 0 || c.instrument >= 16;
                if (c.effect == kTonePorta && noteByte) {
                    if (c.note == kKeyOff) problems.push_back(at + ": a tone portamento in a key-off cell");
                    else if (!pitched) problems.push_back(at + ": an invalid note");
                    else if (c.note == 12) problems.push_back(at + ": a tone portamento onto a C");
                    continue;
                }
                if (pitched && c.instrument == 0) problems.push_back(at + ": a note without an instrument");
                if (noteByte && !pitched && c.note != kKeyOff) problems.push_back(at + ": an invalid note");
                if (!noteByte && c.instrument != 0) problems.push_back(at + ": an instrument without a note");
                if (c.effect == kSetVolume || c.effect == kVolSlide || c.effect == kTonePortaVolSlide)
                    problems.push_back(at + ": a volume effect");
                if (c.effect == kBreak) problems.push_back(at + ": a pattern break");
                if (c.instrument != 0 && !m.instruments.contains(c.instrument))
                    problems.push_back(at + ": an undefined instrument");
            }
    return problems;
}

std::vector<uint8_t> write(const Module& m) {
    const std::vector<std::string> problems = layoutProblems(m);
    if (!problems.empty()) throw std::invalid_argument("RAD writer: " + problems.front());

    std::vector<uint8_t> out(kSignature, kSignature + 16);
    out.push_back(kVersion);
    out.push_back(uint8_t((m.description.empty() ? 0 : kHasDescription) | m.speed));
    if (!m.description.empty()) encodeDescription(m.description, out);
    for (const auto& [number, instrument] : m.instruments) {
        out.push_back(number);
        out.insert(out.end(), instrument.bytes.begin(), instrument.bytes.end());
    }
    out.push_back(0x00);
    out.push_back(uint8_t(m.orders.size()));
    out.insert(out.end(), m.orders.begin(), m.orders.end());
    const size_t table = out.size();
    out.resize(out.size() + kTableBytes, 0);
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const Pattern& pattern = m.patterns[p];
        if (pattern.empty()) continue;
        if (out.size() > 0xFFFF) throw std::invalid_argument("RAD writer: the file outgrows 16-bit offsets");
        out[table + 2 * p] = uint8_t(out.size());
        out[table + 2 * p + 1] = uint8_t(out.size() >> 8);
        int lastLine = 0;
        for (int l = 0; l < kLines; ++l)
            for (const Cell& c : pattern.lines[size_t(l)])
                if (!c.empty()) lastLine = l;
        for (int l = 0; l <= lastLine; ++l) {
            const Line& line = pattern.lines[size_t(l)];
            int lastChannel = -1;
            for (int ch = 0; ch < kChannels; ++ch)
                if (!line[size_t(ch)].empty()) lastChannel = ch;
            if (lastChannel < 0) continue;
            out.push_back(uint8_t((l == lastLine ? 0x80 : 0) | l));
            for (int ch = 0; ch <= lastChannel; ++ch) {
                const Cell& c = line[size_t(ch)];
                if (c.empty()) continue;
                out.push_back(uint8_t((ch == lastChannel ? 0x80 : 0) | ch));
                out.push_back(uint8_t(((c.instrument & 0x10) << 3) | (c.octave << 4) | c.note));
                out.push_back(uint8_t(((c.instrument & 0x0F) << 4) | c.effect));
                if (c.effect != 0) out.push_back(c.param);
            }
        }
    }
    if (out.size() > 0xFFFF) throw std::invalid_argument("RAD writer: the file outgrows 64 KiB");
    return out;
}

bool read(std::span<const uint8_t> f, Module& m, std::string& error) {
    m = Module{};
    size_t pos = 0;
    auto need = [&](size_t n, const char* what) {
        if (pos + n <= f.size()) return true;
        error = std::string("cut short in the ") + what;
        return false;
    };
    if (!need(18, "header")) return false;
    for (size_t i = 0; i < 16; ++i)
        if (f[i] != uint8_t(kSignature[i])) {
            error = "no RAD signature";
            return false;
        }
    if (f[16] != kVersion) {
        error = "not version 1.0";
        return false;
    }
    const uint8_t flags = f[17];
    m.speed = flags & 0x1F;
    pos = 18;
    if (flags & kHasDescription) {
        for (;;) {
            if (!need(1, "description")) return false;
            const uint8_t b = f[pos++];
            if (b == 0) break;
            if (b == 1) m.description += '\n';
            else if (b < 0x20) m.description.append(b, ' ');
            else m.description += char(b);
        }
    }
    for (;;) {
        if (!need(1, "instruments")) return false;
        const uint8_t number = f[pos++];
        if (number == 0) break;
        if (!need(11, "instruments")) return false;
        Instrument& instrument = m.instruments[number];
        for (size_t i = 0; i < 11; ++i) instrument.bytes[i] = f[pos + i];
        pos += 11;
    }
    if (!need(1, "order list")) return false;
    const size_t orders = f[pos++];
    if (!need(orders + kTableBytes, "order list")) return false;
    m.orders.assign(f.begin() + long(pos), f.begin() + long(pos + orders));
    pos += orders;
    size_t count = 0;
    for (uint8_t o : m.orders)
        if (isPattern(o)) count = std::max(count, size_t(o) + 1);
    uint16_t offsets[kMaxPatterns];
    for (size_t p = 0; p < size_t(kMaxPatterns); ++p) {
        offsets[p] = uint16_t(f[pos + 2 * p] | (f[pos + 2 * p + 1] << 8));
        if (offsets[p] != 0) count = std::max(count, p + 1);
    }
    m.patterns.resize(count);
    for (size_t p = 0; p < count; ++p) {
        if (offsets[p] == 0) continue;
        pos = offsets[p];
        for (bool lastLine = false; !lastLine;) {
            if (!need(1, "pattern data")) return false;
            const uint8_t lineByte = f[pos++];
            lastLine = (lineByte & 0x80) != 0;
            const int l = lineByte & 0x7F;
            if (l >= kLines) {
                error = "a line number past 63";
                return false;
            }
            for (bool lastEntry = false; !lastEntry;) {
                if (!need(3, "pattern data")) return false;
                const uint8_t channel = f[pos];
                const uint8_t note = f[pos + 1];
                const uint8_t instEffect = f[pos + 2];
                pos += 3;
                lastEntry = (channel & 0x80) != 0;
                if ((channel & 0x7F) >= kChannels) {
                    error = "an entry for no channel";
                    return false;
                }
                Cell& c = m.patterns[p].lines[size_t(l)][channel & 0x0F];
                c.note = note & 0x0F;
                c.octave = (note >> 4) & 7;
                c.instrument = uint8_t(((note >> 7) << 4) | (instEffect >> 4));
                c.effect = instEffect & 0x0F;
                if (c.effect != 0) {
                    if (!need(1, "pattern data")) return false;
                    c.param = f[pos++];
                }
            }
        }
    }
    return true;
}

}  // namespace mkdata::rad
