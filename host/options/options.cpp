/*
 * Turns the command line into an Options or one error message, and writes the texts of --help and
 * --list-effects. parseOptions walks the arguments once, sending each to a handler that stores its
 * value, and then checks the finished Options for combinations that contradict each other or would
 * do nothing. Those checks wait for the end so that an option may come before or after the one it
 * depends on. An empty error string means success; otherwise it holds the first problem found, and
 * the options set up to then stay in the result.
 */
#include "host/options/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

#include "host/options/key_help.h"
#include "host/types/show.h"

namespace host {

namespace {

// Callers name T, which sets the overflow limit: from_chars reports a number too large for T
// through ec. It stops at the first character that does not fit, so comparing ptr with end is what
// refuses "640k". With an unsigned T a minus sign is an error, not a wrapped value.
template <class T>
std::optional<T> parseNumber(const std::string& text, T low, T high) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// "12:shots:a.png" is frame 12 and file "shots:a.png", since just the first colon divides. Nothing
// before the colon is refused too, because parseNumber fails on an empty string.
std::optional<FrameFile> parseFrameFile(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
    const auto frame = parseNumber<uint64_t>(text.substr(0, colon), 0, UINT64_MAX);
    if (!frame) return std::nullopt;
    return FrameFile{*frame, text.substr(colon + 1)};
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string effectNames() {
    std::string names;
    for (const ShowEffect& e : kShowEffects) names += (names.empty() ? "" : ", ") + std::string(e.name);
    return names;
}

// What an option takes, for the message about a value it does not.
std::string acceptedValues(const std::string& option) {
    // An option with no entry falls back to "a file name" below, so a new option that takes
    // something else needs its line here. The ranges repeat those in the handlers of parseOptions
    // and have to change with them.
    static const std::map<std::string, std::string> accepted = {
        {"--adapter", "cga, ega or vga"},
        {"--ega-switch", "a switch setting from 0 to 11"},
        {"--time", "HH:MM:SS or HH:MM:SS.hh, from 00:00:00 to 23:59:59.99"},
        {"--conventional-kb", "160 to 640"},
        {"--near-heap-bytes", "1 to 40960"},
        {"--frames", "a frame from 1 on"},
        {"--start-frame", "a frame from 1 on"},
        {"--dump-vram", "FRAME:FILE"},
        {"--screenshot", "FRAME:FILE"},
        {"--scale", "integer or smooth"},
        {"--colors", "16, 256 or truecolor"},
        {"--effect", effectNames()},
    };
    const auto it = accepted.find(option);
    return it == accepted.end() ? "a file name" : it->second;
}

// Options given on the command line whose value alone does not tell.
struct Given {
    // --scale integer and --ega-switch 9 give the defaults, and --effect writes the same field as
    // --start-frame, so Options itself would not show that they were given.
    bool egaSwitch = false, scale = false, effect = false, startFrame = false;
};

// The combinations of the watching options that cannot work, as an error.
std::string badWatching(const Options& o, const Given& given) {
    if (given.effect && given.startFrame) return "--effect and --start-frame both choose where to start; give one";
    const bool recording = !o.recordPath.empty();
    const bool headless = o.frontEnd == FrontEndKind::Headless;
    // The message names --record first when both apply, as it decides the mode even beside
    // --headless.
    if (o.loop && (recording || headless))
        return std::string("--loop plays until Escape; it needs a window or a terminal, not ") +
               (recording ? "--record" : "--headless");
    // writesCaptures leaves --record out, which the test above has dealt with.
    if (o.loop && writesCaptures(o)) return "--loop starts the show again, which a capture of one run cannot follow";
    // With no front-end option and no --record this passes, since a terminal is not ruled out.
    if (o.colours != TerminalColours::Automatic && (recording || headless || o.frontEnd == FrontEndKind::Window))
        return std::string("--colors is for the terminal; it does nothing with ") + (recording  ? "--record"
                                                                                     : headless ? "--headless"
                                                                                                : "--window");
    return {};
}

// An option that would do nothing in the mode the others choose, as an error.
std::string pointlessOption(const Options& o, const Given& given) {
    if (given.egaSwitch && o.adapter != Adapter::Ega)
        return "--ega-switch sets the EGA's switches; it does nothing without --adapter ega";
    const bool recording = !o.recordPath.empty();
    // Stays null for the window and for a front-end not chosen yet, which lets --fullscreen and
    // --scale through. Recording comes first because it runs headless even when frontEnd was not
    // set.
    const char* mode = recording                              ? "--record"
                       : o.frontEnd == FrontEndKind::Headless ? "--headless"
                       : o.frontEnd == FrontEndKind::Terminal ? "--terminal"
                                                              : nullptr;
    if (mode && o.fullscreen) return std::string("--fullscreen is for the window; it does nothing with ") + mode;
    if (mode && given.scale) return std::string("--scale is for the window; it does nothing with ") + mode;
    if (o.mute && (recording || o.frontEnd == FrontEndKind::Headless))
        return std::string("--mute does nothing with ") +
               (recording ? "--record, which keeps the sound" : "--headless");
    return {};
}

// --record takes a Matroska file's name, or "-" for standard output.
std::string badRecordName(const std::string& name) {
    const std::string_view extension = ".mkv";
    // An empty name means --record was not given, as its handler refuses an empty value. Case
    // counts in the ending, so "a.MKV" fails, and the size test refuses a bare ".mkv".
    if (name.empty() || name == "-" || (name.size() > extension.size() && name.ends_with(extension))) return {};
    return "--record writes Matroska: the file's name must end in .mkv (or be - for standard output), not '" + name +
           "'";
}

}  // namespace

// recordPath is not looked at, so callers must test for a recording themselves. --screenshot-raw
// alone does not count, since it asks for no picture.
bool writesCaptures(const Options& o) {
    return !o.vramDumps.empty() || !o.screenshots.empty() || !o.wavPath.empty() || !o.tracePath.empty() ||
           !o.summaryPath.empty() || !o.oplLogPath.empty() || !o.oplTicksPath.empty();
}

std::string effectList() {
    std::string out;
    for (const ShowEffect& e : kShowEffects) {
        char line[96];
        // Both ends belong to the effect, hence the 1: frames 101 to 150 are 50.
        const uint64_t frames = e.last - e.first + 1;
        // With names up to 13 characters and numbers up to 4 digits a line takes 37 characters,
        // well within the buffer; snprintf would cut anything past 95, the line break with it. The
        // casts match %llu, as uint64_t is unsigned long on some platforms.
        std::snprintf(line, sizeof line, "%-13s %4llu-%-4llu  %4llu frames\n", std::string(e.name).c_str(),
                      (unsigned long long)e.first, (unsigned long long)e.last, (unsigned long long)frames);
        out += line;
    }
    return out;
}

// Counts hundredths of a second from midnight: 12:30:05 is 45005 seconds and gives 4500500, and
// 23:59:59.99 gives 8639999.
std::optional<uint32_t> parseTimeOfDay(const std::string& text) {
    // HH:MM:SS.hh or HH:MM:SS, two digits each.
    const bool hundredths = text.size() == 11 && text[8] == '.';
    // The length must be checked before text[2] and text[5] are read; a wrong length ends the test
    // there.
    if ((text.size() != 8 && !hundredths) || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto field = [&](size_t at, uint32_t limit) { return parseNumber<uint32_t>(text.substr(at, 2), 0, limit); };
    const auto h = field(0, 23), m = field(3, 59), s = field(6, 59);
    // Without the fraction the hundredths count as a good 0, so the test below treats both forms
    // alike.
    const auto c = hundredths ? field(9, 99) : std::optional<uint32_t>(0);
    if (!h || !m || !s || !c) return std::nullopt;
    return ((*h * 60 + *m) * 60 + *s) * 100 + *c;
}

// Handlers run in argument order, so a repeated option replaces its earlier value, except
// --dump-vram and --screenshot, which collect. --help and --version just set a flag and parsing
// goes on: "--help --mute --headless" still returns an error.
ParseResult parseOptions(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;
    std::string error;
    Given given;

    using Handler = std::function<bool(const std::string&)>;
    // The handlers hold references to o and given, so the maps must not outlive this call. Each
    // returns false for a value it does not take, which the loop turns into the message.
    const std::map<std::string, Handler> withValue = {
        {"--adapter",
         [&](const std::string& v) {
             const std::string name = lowerCase(v);
             if (name == "cga") o.adapter = Adapter::Cga;
             else if (name == "ega") o.adapter = Adapter::Ega;
             else if (name == "vga") o.adapter = Adapter::Vga;
             else return false;
             return true;
         }},
        {"--ega-switch",
         [&](const std::string& v) {
             const auto n = parseNumber<int>(v, 0, 11);
             if (n) o.egaSwitch = *n;
             // Set even for a bad value, which changes nothing, since the loop then returns before
             // given is read.
             given.egaSwitch = true;
             return n.has_value();
         }},
        {"--time",
         [&](const std::string& v) {
             o.startHundredths = parseTimeOfDay(v);
             return o.startHundredths.has_value();
         }},
        {"--conventional-kb",
         [&](const std::string& v) {
             const auto n = parseNumber<uint32_t>(v, 160, 640);
             if (n) o.conventionalKb = *n;
             return n.has_value();
         }},
        {"--near-heap-bytes",
         [&](const std::string& v) {
             const auto n = parseNumber<uint32_t>(v, 1, 40960);
             if (n) o.nearHeapBytes = *n;
             return n.has_value();
         }},
        {"--frames",
         [&](const std::string& v) {
             o.frames = parseNumber<uint64_t>(v, 1, UINT64_MAX);
             return o.frames.has_value();
         }},
        {"--dump-vram",
         [&](const std::string& v) {
             const auto f = parseFrameFile(v);
             if (f) o.vramDumps.push_back(*f);
             return f.has_value();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             const auto f = parseFrameFile(v);
             if (f) o.screenshots.push_back(*f);
             return f.has_value();
         }},
        // clang-format off
        {"--wav", [&](const std::string& v) { o.wavPath = v; return !v.empty(); }},
        {"--trace", [&](const std::string& v) { o.tracePath = v; return !v.empty(); }},
        {"--summary", [&](const std::string& v) { o.summaryPath = v; return !v.empty(); }},
        {"--opl-log", [&](const std::string& v) { o.oplLogPath = v; return !v.empty(); }},
        {"--opl-ticks", [&](const std::string& v) { o.oplTicksPath = v; return !v.empty(); }},
        {"--dir", [&](const std::string& v) { o.folder = v; return !v.empty(); }},
        {"--record", [&](const std::string& v) { o.recordPath = v; return !v.empty(); }},
        // clang-format on
        {"--scale",
         [&](const std::string& v) {
             given.scale = true;
             const std::string name = lowerCase(v);
             if (name == "integer") o.smoothScaling = false;
             else if (name == "smooth") o.smoothScaling = true;
             else return false;
             return true;
         }},
        {"--start-frame",
         [&](const std::string& v) {
             const auto n = parseNumber<uint64_t>(v, 1, UINT64_MAX);
             if (n) o.startFrame = *n;
             given.startFrame = true;
             return n.has_value();
         }},
        {"--effect",
         [&](const std::string& v) {
             const auto e = effectNamed(lowerCase(v));
             // From here on the effect is just a start frame; given.effect is what still tells the
             // two options apart.
             if (e) o.startFrame = kShowEffects[*e].first;
             given.effect = true;
             return e.has_value();
         }},
        {"--colors",
         [&](const std::string& v) {
             // "24bit" is taken as another word for truecolor, though acceptedValues does not
             // offer it.
             const std::string name = lowerCase(v);
             if (name == "16") o.colours = TerminalColours::Sixteen;
             else if (name == "256") o.colours = TerminalColours::Palette256;
             else if (name == "truecolor" || name == "24bit") o.colours = TerminalColours::TrueColour;
             else return false;
             return true;
         }},
    };
    // Without a value there is nothing to refuse, so these return nothing. The three front-end
    // flags share one field and the last one given wins: "--window --headless" is headless.
    const std::map<std::string, std::function<void()>> flags = {
        {"--headless", [&] { o.frontEnd = FrontEndKind::Headless; }},
        {"--terminal", [&] { o.frontEnd = FrontEndKind::Terminal; }},
        {"--window", [&] { o.frontEnd = FrontEndKind::Window; }},
        {"--fullscreen", [&] { o.fullscreen = true; }},
        {"--mute", [&] { o.mute = true; }},
        {"--stats", [&] { o.stats = true; }},
        {"--loop", [&] { o.loop = true; }},
        {"--screenshot-raw", [&] { o.rawScreenshots = true; }},
        {"--list-effects", [&] { o.listEffects = true; }},
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        bool inlineValue = false;
        // Only the first = divides, so "--wav=a=b.wav" gives the value "a=b.wav". The value must
        // be cut out before name is shortened, as both come from name.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // A flag with a value, such as "--mute=1", skips this branch, is not in withValue either
        // and ends as an unknown option.
        if (auto f = flags.find(name); f != flags.end() && !inlineValue) {
            f->second();
            continue;
        }
        auto h = withValue.find(name);
        if (h == withValue.end()) {
            // Quotes the argument as typed, since name may have lost its = part.
            result.error = "unknown option '" + arguments[i] + "' (see --help)";
            return result;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                result.error = "option " + name + " needs a value (see --help)";
                return result;
            }
            // Takes the next argument whatever it looks like, which lets "--record -" work; "--wav
            // --mute" likewise names a file "--mute". The increment keeps the loop from reading
            // the value as an option.
            value = arguments[++i];
        }
        if (!h->second(value)) {
            result.error = "bad value '" + value + "' for " + name + "; it takes " + acceptedValues(name);
            return result;
        }
    }
    if (!o.recordPath.empty() && (o.frontEnd == FrontEndKind::Window || o.frontEnd == FrontEndKind::Terminal)) {
        result.error = "--record runs headless; it cannot be combined with --window or --terminal";
        return result;
    }
    // --start-frame takes no 0, so a nonzero field means a start was chosen. The flag picks which
    // option to name, as both write this field.
    if (o.frontEnd == FrontEndKind::Headless && o.startFrame) {
        result.error = std::string(given.effect ? "--effect" : "--start-frame") +
                       " needs a window, a terminal or --record to continue in";
        return result;
    }
    // Runs before pointlessOption, so a start chosen twice or a loop that cannot work is reported
    // ahead of an option that merely does nothing.
    if (std::string bad = badWatching(o, given); !bad.empty()) {
        result.error = bad;
        return result;
    }
    result.error = pointlessOption(o, given);
    if (result.error.empty()) result.error = badRecordName(o.recordPath);
    return result;
}

std::string usageText() {
    std::string keys;
    for (const KeyHelp& k : kKeyHelp) {
        std::string line = "  " + std::string(k.keys);
        // Pads to column 26, where the option descriptions below also start: "  Space" is 7 long
        // and gets 19 spaces. The line.size() + 2 keeps two spaces after a longer entry, so resize
        // never cuts one.
        line.resize(std::max<size_t>(line.size() + 2, 26), ' ');
        keys += line + std::string(k.what) + "\n";
    }
    // The option lines are fixed text, unlike the keys, which come from kKeyHelp; names, ranges
    // and defaults have to be kept in step with the handlers and acceptedValues.
    return "Usage: meridovante [options]\n"
           "Runs the demo on an emulated PC.\n"
           "\n"
           "The PC:\n"
           "  --adapter cga|ega|vga   display adapter (default vga)\n"
           "  --ega-switch N          EGA switch setting 0-11 (default 9: 350-line colour display)\n"
           "  --time HH:MM:SS[.hh]    time of day at power-on (default: the host's local time)\n"
           "  --conventional-kb N     conventional memory, 160-640 KiB (default 640)\n"
           "  --near-heap-bytes N     limit the program's near heap to N bytes\n"
           "  --dir PATH              run in PATH, the folder that holds data/\n"
           "\n"
           "Watching:\n"
           "  --window                an SDL2 window (default where a display exists)\n"
           "  --terminal              half blocks in the terminal\n"
           "  --headless              no display, as fast as possible\n"
           "  --fullscreen            start the window in full screen (F11 or Alt+Enter toggles)\n"
           "  --scale integer|smooth  how the picture is scaled (default integer)\n"
           "  --colors 16|256|truecolor\n"
           "                          the terminal's colours (default: what COLORTERM and the\n"
           "                          terminal's colour count say)\n"
           "  --mute                  no sound\n"
           "  --start-frame N         run frames 1..N-1 headless, then continue in the front-end\n"
           "                          (or start the --record there)\n"
           "  --effect NAME           start at the first frame of an effect (see --list-effects)\n"
           "  --loop                  start again from power-on after the closing text, until\n"
           "                          Escape\n"
           "  --stats                 print frame, audio and CPU statistics at the end\n"
           "\n"
           "Recording (headless pacing):\n"
           "  --frames N              press Escape after frame N-1, so the run ends after frame N\n"
           "  --dump-vram N:FILE      the 16 KiB at B800:0000 when frame N is presented\n"
           "  --screenshot N:FILE     the picture of frame N as PNG, 4:3 as the monitor shows it\n"
           "  --screenshot-raw        screenshots (and F12) in the adapter's own dots instead\n"
           "  --wav FILE              the sound of the whole run\n"
           "  --record FILE.mkv       lossless video with sound of the whole run, Matroska with\n"
           "                          FFV1 and FLAC at the adapter's refresh rate (needs ffmpeg)\n"
           "  --summary FILE          one line per frame: time, timer ticks, video memory hash\n"
           "  --opl-log FILE          every AdLib register write: oscillator time, register, value\n"
           "  --opl-ticks FILE        every AdLib register write: timer ticks before it, register,\n"
           "                          value (as MERIDOV /O writes it on DOS)\n"
           "  --trace FILE            every port access, interrupt and vector change\n"
           "\n"
           "Information:\n"
           "  --help, -h              print this help and exit\n"
           "  --version               print the version and the data folder a run would use\n"
           "  --list-effects          print the effects in show order with their frames and exit\n"
           "\n"
           "Keys in the window and the terminal:\n" +
           keys +
           "\n"
           "Every capture is complete, or named with the reason at the end of the run (and a\n"
           "file that could not be completed is removed). --record - writes to standard output.\n"
           "\n"
           "Exit status: 0 the show ran and every capture is complete; 1 the program's own\n"
           "fatal path (out of memory); 2 a usage error found before the run (a bad option,\n"
           "a frame never reached, two outputs on one file, an option that does nothing in the\n"
           "mode chosen, a window or terminal that cannot start); 3 a machine fault; 4 a capture\n"
           "was not written in full; 128+N ended by signal N (Ctrl+C, SIGTERM and SIGHUP end\n"
           "the show the normal way first).\n";
}

}  // namespace host
