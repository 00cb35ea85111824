/*
 * Builds the static table of command-line options, in which each entry pairs the text shown for an
 * option with a function that checks a value and stores it in an Options. The small builders turn
 * a pointer to an Options member into such a setter, so the entries carry no parsing code of their
 * own. A setter reports a bad value by returning false, and some have already written to their
 * field by then. The helpers at the top and parseTimeOfDay do the checking that the builders
 * share.
 */
#include "host/options/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

#include "host/types/show.h"

namespace host {

namespace {

// The whole text has to be the number: from_chars skips no spaces and takes no plus sign, and the
// ptr test refuses leftovers, so "12" passes while "12a", " 12" and "" do not. A number too big
// for T fails through ec instead of wrapping. Both bounds are included.
template <class T>
std::optional<T> parseNumber(const std::string& text, T low, T high) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// Splits at the first colon, so the file name may hold more of them: "120:C:/a.png" gives frame
// 120 and "C:/a.png". An empty part on either side is refused, the frame by parseNumber and the
// file by the size test.
std::optional<FrameFile> parseFrameFile(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    const auto frame = parseNumber<uint64_t>(text.substr(0, colon), 0, UINT64_MAX);
    if (!frame) return std::nullopt;
    return FrameFile{*frame, text.substr(colon + 1)};
}

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, so each char is taken as unsigned
    // char first.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string effectNames() {
    std::string names;
    for (const ShowEffect& e : kShowEffects) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

// The kinds of value, each with how it sets its field.

OptionValue flag(bool Options::*field) {
    // The empty name is what makes takesValue() false; the string argument is ignored.
    return {"", "", [field](Options& o, const std::string&) {
                o.*field = true;
                return true;
            }};
}

OptionValue frontEnd(FrontEndKind kind) {
    // The options built here share one field, so the last one applied decides the front-end.
    return {"", "", [kind](Options& o, const std::string&) {
                o.frontEnd = kind;
                return true;
            }};
}

template <class Field, class T>
OptionValue number(std::string name, Field Options::*field, T low, T high, std::string accepts) {
    // T comes from the bounds and is the type parsed, while Field may differ from it, such as an
    // optional. Unsigned bounds like 160u therefore refuse a minus sign outright. A bad value
    // leaves the field as it was.
    return {std::move(name), std::move(accepts), [=](Options& o, const std::string& v) {
                const auto n = parseNumber<T>(v, low, high);
                if (n) o.*field = *n;
                return n.has_value();
            }};
}

OptionValue fileName(std::string name, std::string Options::*field) {
    // Only emptiness is checked. A name such as "FILE.mkv" is a label and puts no condition on the
    // ending.
    return {std::move(name), "a file name", [field](Options& o, const std::string& v) {
                o.*field = v;
                return !v.empty();
            }};
}

OptionValue frameFile(std::string name, std::vector<FrameFile> Options::*field) {
    return {std::move(name), "FRAME:FILE", [field](Options& o, const std::string& v) {
                const auto f = parseFrameFile(v);
                // Appending lets the option be given several times, for several frames.
                if (f) (o.*field).push_back(*f);
                return f.has_value();
            }};
}

OptionValue timeOfDay(std::string name, std::optional<uint32_t> Options::*field) {
    // The assignment comes before the test, so a bad time also clears one set earlier.
    return {std::move(name), "HH:MM:SS or HH:MM:SS.hh, from 00:00:00 to 23:59:59.99",
            [field](Options& o, const std::string& v) { return (o.*field = parseTimeOfDay(v)).has_value(); }};
}

// An effect by name, as the frame it starts at.
OptionValue effectStart(std::string name, uint64_t Options::*field) {
    // Stores the effect's first frame in the field that --start-frame sets too, so whichever is
    // applied later wins.
    return {std::move(name), effectNames(), [field](Options& o, const std::string& v) {
                const auto e = effectNamed(lowerCase(v));
                if (e) o.*field = kShowEffects[*e].first;
                return e.has_value();
            }};
}

// One word of a choice, in any case. An unlisted one is taken but not offered.
template <class T>
struct Word {
    // Has to be in lower case, since the given value is lowered before the comparison. It is a
    // view, so its characters must outlive the setter; the table uses string literals.
    std::string_view word;
    T value;
    bool listed = true;
};

// "cga|ega|vga" for --help, "cga, ega or vga" for the message.
template <class T>
OptionValue oneOf(T Options::*field, std::vector<Word<T>> words) {
    std::string name, accepts;
    std::vector<std::string_view> listed;
    for (const Word<T>& w : words)
        if (w.listed) listed.push_back(w.word);
    // For the colours the listed words are 16, 256 and truecolor: name becomes "16|256|truecolor"
    // and accepts "16, 256 or truecolor", with " or " chosen once i + 1 reaches the size. The loop
    // above dropped 24bit, so it shows in neither.
    for (size_t i = 0; i < listed.size(); ++i) {
        name.append(i ? "|" : "").append(listed[i]);
        accepts.append(i == 0 ? "" : i + 1 < listed.size() ? ", " : " or ").append(listed[i]);
    }
    // The setter keeps the full word list, unlisted words included, because the parameter ends
    // with this call.
    auto set = [field, words = std::move(words)](Options& o, const std::string& v) {
        const std::string given = lowerCase(v);
        for (const Word<T>& w : words) {
            if (w.word != given) continue;
            o.*field = w.value;
            return true;
        }
        return false;
    };
    return {std::move(name), std::move(accepts), std::move(set)};
}

constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

}  // namespace

std::optional<uint32_t> parseTimeOfDay(const std::string& text) {
    // HH:MM:SS.hh or HH:MM:SS, two digits each.
    const bool hundredths = text.size() == 11 && text[8] == '.';
    // The length is tested first, so the colon positions exist when they are read.
    if ((text.size() != 8 && !hundredths) || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto field = [&](size_t at, uint32_t limit) { return parseNumber<uint32_t>(text.substr(at, 2), 0, limit); };
    const auto h = field(0, 23), m = field(3, 59), s = field(6, 59);
    const auto c = hundredths ? field(9, 99) : std::optional<uint32_t>(0);
    if (!h || !m || !s || !c) return std::nullopt;
    // Hundredths of a second since midnight: 01:02:03.04 is 3723 seconds, hence 372304. The
    // largest result, 8639999, fits easily in 32 bits.
    return ((*h * 60 + *m) * 60 + *s) * 100 + *c;
}

const std::vector<OptionSpec>& optionTable() {
    using enum OptionGroup;
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it. The bounds of a number and the texts that state them are separate, so they have to
    // change together.
    static const std::vector<OptionSpec> table = {
        {"--adapter", ThePc, "display adapter (default vga)",
         oneOf(&Options::adapter, {{"cga", Adapter::Cga}, {"ega", Adapter::Ega}, {"vga", Adapter::Vga}})},
        {"--ega-switch", ThePc, "EGA switch setting 0-9 (default 9: 350-line colour display)",
         number("N", &Options::egaSwitch, 0, 9,
                "a switch setting from 0 to 9 (10 and 11 put the EGA on a monochrome display beside a CGA: two "
                "adapters, which this PC does not model)")},
        {"--time", ThePc, "time of day at power-on (default: the host's local time)",
         timeOfDay("HH:MM:SS[.hh]", &Options::startHundredths)},
        {"--conventional-kb", ThePc, "conventional memory, 160-640 KiB (default 640)",
         number("N", &Options::conventionalKb, 160u, 640u, "160 to 640")},
        {"--near-heap-bytes", ThePc, "limit the program's near heap to N bytes",
         number("N", &Options::nearHeapBytes, 1u, 40960u, "1 to 40960")},
        {"--dir", ThePc, "run in PATH, the folder that holds data/", fileName("PATH", &Options::folder)},

        {"--window", Watching, "an SDL2 window (default where a display exists)", frontEnd(FrontEndKind::Window)},
        {"--terminal", Watching, "half blocks in the terminal", frontEnd(FrontEndKind::Terminal)},
        {"--headless", Watching, "no display, as fast as possible", frontEnd(FrontEndKind::Headless)},
        {"--fullscreen", Watching, "start the window in full screen (F11 or Alt+Enter toggles)",
         flag(&Options::fullscreen)},
        {"--scale", Watching, "how the picture is scaled (default integer)",
         oneOf(&Options::smoothScaling, {{"integer", false}, {"smooth", true}})},
        {"--colors", Watching, "the terminal's colours (default: what COLORTERM and the terminal's colour count say)",
         oneOf(&Options::colours, {{"16", TerminalColours::Sixteen},
                                   {"256", TerminalColours::Palette256},
                                   {"truecolor", TerminalColours::TrueColour},
                                   {"24bit", TerminalColours::TrueColour, false}})},  // COLORTERM's other word
        {"--mute", Watching, "no sound", flag(&Options::mute)},
        {"--start-frame", Watching,
         "run frames 1..N-1 headless, then continue in the front-end (or start the --record there)",
         number("N", &Options::startFrame, uint64_t{1}, kNoLimit, "a frame from 1 on")},
        {"--effect", Watching, "start at the first frame of an effect (see --list-effects)",
         effectStart("NAME", &Options::startFrame)},
        {"--loop", Watching, "start again from power-on after the closing text, until Escape", flag(&Options::loop)},
        {"--stats", Watching, "print frame, audio and CPU statistics at the end", flag(&Options::stats)},

        {"--frames", Recording, "press Escape after frame N-1, so the run ends after frame N",
         number("N", &Options::frames, uint64_t{1}, kNoLimit, "a frame from 1 on")},
        {"--dump-vram", Recording, "the 16 KiB at B800:0000 when frame N is presented",
         frameFile("N:FILE", &Options::vramDumps)},
        {"--screenshot", Recording, "the picture of frame N as PNG, 4:3 as the monitor shows it",
         frameFile("N:FILE", &Options::screenshots)},
        {"--screenshot-raw", Recording, "screenshots (and F12) in the adapter's own dots instead",
         flag(&Options::rawScreenshots)},
        {"--wav", Recording, "the sound of the whole run", fileName("FILE", &Options::wavPath)},
        {"--record", Recording,
         "lossless video with sound of the whole run, Matroska with FFV1 and FLAC at the adapter's refresh rate (needs "
         "ffmpeg)",
         fileName("FILE.mkv", &Options::recordPath)},
        {"--summary", Recording, "one line per frame: time, timer ticks, video memory hash",
         fileName("FILE", &Options::summaryPath)},
        {"--opl-log", Recording, "every AdLib register write: oscillator time, register, value",
         fileName("FILE", &Options::oplLogPath)},
        {"--opl-ticks", Recording,
         "every AdLib register write: timer ticks before it, register, value (as MERIDOV /O writes it on DOS)",
         fileName("FILE", &Options::oplTicksPath)},
        {"--trace", Recording, "every port access, interrupt and vector change", fileName("FILE", &Options::tracePath)},

        {"--help", Information, "print this help and exit", flag(&Options::help), "-h"},
        {"--version", Information, "print the version and the data folder a run would use", flag(&Options::version)},
        {"--list-effects", Information, "print the effects in show order with their frames and exit",
         flag(&Options::listEffects)},
    };
    return table;
}

}  // namespace host
