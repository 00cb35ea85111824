#include "tools/mkdata/tune/score.h"

#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace mkdata::score {

namespace {

constexpr int kMaxNesting = 16;

struct Word {
    std::string text;
    int line;
};

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool parseNumber(std::string_view s, int low, int high, int& value) {
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (char ch : s) {
        if (!std::isdigit(uint8_t(ch))) return false;
        v = v * 10 + (ch - '0');
    }
    if (v < low || v > high) return false;
    value = v;
    return true;
}

class Parser {
public:
    explicit Parser(rad::Module& m) : m_(m) {}

    bool run(std::string_view text, std::string& error) {
        std::istringstream in{std::string(text)};
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            // A comment starts with a word that begins with #; C#4 is a note.
            for (size_t at = raw.find('#'); at != std::string::npos; at = raw.find('#', at + 1)) {
                if (at == 0 || std::isspace(uint8_t(raw[at - 1]))) {
                    raw.resize(at);
                    break;
                }
            }
            const std::vector<std::string> words = split(raw);
            if (words.empty()) continue;
            const bool indented = std::isspace(uint8_t(raw[0])) != 0;
            if (!(indented ? blockLine(words) : topLine(words, raw))) break;
        }
        if (error_.empty()) finish();
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        return true;
    }

private:
    enum class Block { None, Instrument, Phrase, Pattern };

    bool fail(const std::string& why) {
        if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + why;
        return false;
    }

    bool topLine(const std::vector<std::string>& w, const std::string& raw) {
        if (!flushPattern()) return false;
        block_ = Block::None;
        const std::string& key = w[0];
        if (key == "title") {
            const size_t at = raw.find("title") + 5;
            const size_t start = raw.find_first_not_of(" \t", at);
            if (!m_.description.empty()) m_.description += '\n';
            if (start != std::string::npos)
                m_.description += raw.substr(start, raw.find_last_not_of(" \t") + 1 - start);
            return true;
        }
        if (key == "speed") {
            int v = 0;
            if (w.size() != 2 || !parseNumber(w[1], 1, 31, v)) return fail("speed takes one number, 1-31");
            m_.speed = uint8_t(v);
            return true;
        }
        if (key == "instrument") {
            if (w.size() != 2) return fail("instrument takes a name");
            if (instruments_.contains(w[1])) return fail("instrument " + w[1] + " is defined twice");
            if (instruments_.size() == 31) return fail("at most 31 instruments");
            const uint8_t number = uint8_t(instruments_.size() + 1);
            instruments_[w[1]] = number;
            instrument_ = &m_.instruments[number];
            block_ = Block::Instrument;
            return true;
        }
        if (key == "phrase") {
            if (w.size() < 2) return fail("phrase takes a name");
            if (phrases_.contains(w[1])) return fail("phrase " + w[1] + " is defined twice");
            phrase_ = &phrases_[w[1]];
            for (size_t i = 2; i < w.size(); ++i) phrase_->push_back(Word{w[i], line_});
            block_ = Block::Phrase;
            return true;
        }
        if (key == "pattern") {
            if (w.size() != 2) return fail("pattern takes a name");
            if (patterns_.contains(w[1])) return fail("pattern " + w[1] + " is defined twice");
            if (m_.patterns.size() == size_t(rad::kMaxPatterns)) return fail("at most 32 patterns");
            patterns_[w[1]] = uint8_t(m_.patterns.size());
            m_.patterns.emplace_back();
            tracks_.assign(rad::kChannels, {});
            block_ = Block::Pattern;
            return true;
        }
        if (key == "order") {
            for (size_t i = 1; i < w.size(); ++i) {
                const auto it = patterns_.find(w[i]);
                if (it == patterns_.end()) return fail("order names the unknown pattern " + w[i]);
                m_.orders.push_back(it->second);
            }
            return true;
        }
        return fail("unknown keyword " + key);
    }

    bool blockLine(const std::vector<std::string>& w) {
        switch (block_) {
            case Block::Instrument: return instrumentLine(w);
            case Block::Phrase:
                for (const std::string& s : w) phrase_->push_back(Word{s, line_});
                return true;
            case Block::Pattern: {
                int ch = 0;
                if (w[0].size() != 3 || w[0].compare(0, 2, "ch") != 0 || !parseNumber(w[0].substr(2), 0, 8, ch))
                    return fail("a pattern line starts with ch0-ch8");
                for (size_t i = 1; i < w.size(); ++i) tracks_[size_t(ch)].push_back(Word{w[i], line_});
                return true;
            }
            case Block::None: break;
        }
        return fail("an indented line outside instrument, phrase or pattern");
    }

    bool instrumentLine(const std::vector<std::string>& w) {
        // File order: 20h car, 20h mod, 40h car, 40h mod, 60h car, 60h mod,
        // 80h car, 80h mod, C0h, E0h car, E0h mod.
        auto& b = instrument_->bytes;
        if (w[0] == "feedback") {
            int v = 0;
            if (w.size() != 2 || !parseNumber(w[1], 0, 7, v)) return fail("feedback takes 0-7");
            b[8] = uint8_t((b[8] & 0x01) | (v << 1));
            return true;
        }
        if (w[0] == "connection") {
            if (w.size() != 2 || (w[1] != "fm" && w[1] != "add")) return fail("connection is fm or add");
            b[8] = uint8_t((b[8] & 0x0E) | (w[1] == "add" ? 1 : 0));
            return true;
        }
        if (w[0] != "mod" && w[0] != "car") return fail("an instrument line is mod, car, feedback or connection");
        const size_t k = w[0] == "car" ? 0 : 1;
        uint8_t r20 = 0, r40 = 0, r60 = 0, r80 = 0, rE0 = 0;
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& s = w[i];
            if (s == "am") {
                r20 |= 0x80;
                continue;
            }
            if (s == "vib") {
                r20 |= 0x40;
                continue;
            }
            if (s == "sus") {
                r20 |= 0x20;
                continue;
            }
            if (s == "ksr") {
                r20 |= 0x10;
                continue;
            }
            const size_t eq = s.find('=');
            if (eq == std::string::npos) return fail("unknown operator setting " + s);
            const std::string key = s.substr(0, eq);
            const std::string value = s.substr(eq + 1);
            struct Field {
                const char* name;
                int high;
                uint8_t* reg;
                int shift;
            };
            const Field fields[] = {{"mult", 15, &r20, 0}, {"ksl", 3, &r40, 6}, {"tl", 63, &r40, 0},
                                    {"ar", 15, &r60, 4},   {"dr", 15, &r60, 0}, {"sl", 15, &r80, 4},
                                    {"rr", 15, &r80, 0},   {"wave", 3, &rE0, 0}};
            bool known = false;
            for (const Field& f : fields) {
                if (key != f.name) continue;
                int v = 0;
                if (!parseNumber(value, 0, f.high, v)) return fail(key + " takes 0-" + std::to_string(f.high));
                *f.reg = uint8_t(*f.reg | (v << f.shift));
                known = true;
            }
            if (!known) return fail("unknown operator setting " + key);
        }
        b[0 + k] = r20;
        b[2 + k] = r40;
        b[4 + k] = r60;
        b[6 + k] = r80;
        b[9 + k] = rE0;
        return true;
    }

    // Expands the words of a track into cells, one per line.
    bool expand(const std::vector<Word>& words, size_t& i, int transpose, int depth, std::vector<rad::Cell>& out,
                bool inGroup) {
        if (depth > kMaxNesting) return fail("phrases nest too deep");
        while (i < words.size()) {
            const Word& word = words[i];
            line_ = word.line;
            const std::string& s = word.text;
            ++i;
            if (s == "(") {
                std::vector<rad::Cell> group;
                if (!expand(words, i, transpose, depth + 1, group, true)) return false;
                const std::string& close = words[i - 1].text;
                int times = 1;
                if (close != ")" && (close.compare(0, 2, ")*") != 0 || !parseNumber(close.substr(2), 1, 64, times)))
                    return fail("a group ends with ) or )*N");
                for (int t = 0; t < times; ++t) out.insert(out.end(), group.begin(), group.end());
                continue;
            }
            if (s[0] == ')') {
                if (!inGroup) return fail("a ) without its (");
                return true;
            }
            if (s[0] == '@') {
                const auto it = instruments_.find(s.substr(1));
                if (it == instruments_.end()) return fail("unknown instrument " + s.substr(1));
                current_ = it->second;
                continue;
            }
            if (s[0] == '$') {
                std::string name = s.substr(1);
                int shift = 0;
                const size_t sign = name.find_first_of("+-");
                if (sign != std::string::npos) {
                    if (!parseNumber(name.substr(sign + 1), 0, 48, shift)) return fail("a transposition is +N or -N");
                    if (name[sign] == '-') shift = -shift;
                    name.resize(sign);
                }
                const auto it = phrases_.find(name);
                if (it == phrases_.end()) return fail("unknown phrase " + name);
                size_t j = 0;
                if (!expand(it->second, j, transpose + shift, depth + 1, out, false)) return false;
                line_ = word.line;
                continue;
            }
            rad::Cell cell;
            int length = 1;
            if (!cellWord(s, transpose, cell, length)) return false;
            out.push_back(cell);
            out.insert(out.end(), size_t(length - 1), rad::Cell{});
        }
        if (inGroup) return fail("a ( without its )");
        return true;
    }

    // NOTE[/EPP][:LENGTH]: a pitch (C4 = middle C), - (nothing) or = (key-off).
    bool cellWord(const std::string& s, int transpose, rad::Cell& cell, int& length) {
        const size_t cut = s.find_first_of("/:");
        const std::string base = s.substr(0, cut);
        for (size_t at = cut; at != std::string::npos;) {
            const size_t next = s.find_first_of("/:", at + 1);
            const std::string part = s.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (s[at] == ':') {
                if (!parseNumber(part, 1, 64, length)) return fail("a length is :1 to :64 in " + s);
            } else {
                int param = 0;
                if (part.size() != 3 || !std::isxdigit(uint8_t(part[0])) || !parseNumber(part.substr(1), 0, 99, param))
                    return fail("an effect is /E followed by two decimal digits in " + s);
                cell.effect = uint8_t(std::stoi(part.substr(0, 1), nullptr, 16));
                cell.param = uint8_t(param);
                if (cell.effect == 0 && param != 0) return fail("effect 0 takes no parameter in " + s);
            }
            at = next;
        }
        if (base == "-") return true;
        if (base == "=") {
            cell.note = rad::kKeyOff;
            return true;
        }
        static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (base.empty() || base[0] < 'A' || base[0] > 'G') return fail("not a note: " + s);
        int semitone = kSemitone[base[0] - 'A'];
        size_t at = 1;
        if (at < base.size() && (base[at] == '#' || base[at] == 'b')) semitone += base[at++] == '#' ? 1 : -1;
        int octave = 0;
        if (!parseNumber(base.substr(at), 0, 8, octave)) return fail("a note needs an octave: " + s);
        if (current_ == 0) return fail("a note before any @instrument: " + s);
        const int midi = (octave + 1) * 12 + semitone + transpose;
        if (!rad::cellPitch(midi, cell.note, cell.octave)) return fail("a note out of the range C#0-C8: " + s);
        cell.instrument = current_;
        return true;
    }

    bool flushPattern() {
        if (block_ != Block::Pattern) return true;
        rad::Pattern& pattern = m_.patterns.back();
        const int readerLine = line_;
        for (int ch = 0; ch < rad::kChannels; ++ch) {
            const std::vector<Word>& words = tracks_[size_t(ch)];
            if (words.empty()) continue;
            std::vector<rad::Cell> cells;
            size_t i = 0;
            current_ = 0;
            if (!expand(words, i, 0, 0, cells, false)) return false;
            if (cells.size() != size_t(rad::kLines))
                return fail("channel " + std::to_string(ch) + " holds " + std::to_string(cells.size()) +
                            " lines, not 64");
            for (int l = 0; l < rad::kLines; ++l) pattern.lines[size_t(l)][size_t(ch)] = cells[size_t(l)];
        }
        tracks_.clear();
        line_ = readerLine;
        return true;
    }

    void finish() {
        if (!flushPattern()) return;
        if (m_.orders.empty()) fail("no order list");
    }

    rad::Module& m_;
    int line_ = 0;
    std::string error_;
    Block block_ = Block::None;
    rad::Instrument* instrument_ = nullptr;
    std::vector<Word>* phrase_ = nullptr;
    std::map<std::string, uint8_t> instruments_;
    std::map<std::string, std::vector<Word>> phrases_;
    std::map<std::string, uint8_t> patterns_;
    std::vector<std::vector<Word>> tracks_;
    uint8_t current_ = 0;
};

}  // namespace

bool parse(std::string_view text, rad::Module& module, std::string& error) {
    module = rad::Module{};
    Parser parser(module);
    return parser.run(text, error);
}

}  // namespace mkdata::score
