#include "host/options/options.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "host/options/key_help.h"
#include "host/options/option_table.h"
#include "host/types/show.h"

namespace host {

namespace {

// The options the command line gave, by name: whether --effect or
// --start-frame set the start frame, say, which the value alone does not tell.
using Given = std::set<std::string_view>;

// The combinations of the watching options that cannot work, as an error.
std::string badWatching(const Options& o, const Given& given) {
    if (given.contains("--effect") && given.contains("--start-frame"))
        return "--effect and --start-frame both choose where to start; give one";
    const bool recording = !o.recordPath.empty();
    const bool headless = o.frontEnd == FrontEndKind::Headless;
    if (o.loop && (recording || headless))
        return std::string("--loop plays until Escape; it needs a window or a terminal, not ") +
               (recording ? "--record" : "--headless");
    if (o.loop && writesCaptures(o)) return "--loop starts the show again, which a capture of one run cannot follow";
    if (o.colours != TerminalColours::Automatic && (recording || headless || o.frontEnd == FrontEndKind::Window))
        return std::string("--colors is for the terminal; it does nothing with ") + (recording  ? "--record"
                                                                                     : headless ? "--headless"
                                                                                                : "--window");
    return {};
}

// An option that would do nothing in the mode the others choose, as an error.
std::string pointlessOption(const Options& o, const Given& given) {
    if (given.contains("--ega-switch") && o.adapter != Adapter::Ega)
        return "--ega-switch sets the EGA's switches; it does nothing without --adapter ega";
    const bool recording = !o.recordPath.empty();
    const char* mode = recording                              ? "--record"
                       : o.frontEnd == FrontEndKind::Headless ? "--headless"
                       : o.frontEnd == FrontEndKind::Terminal ? "--terminal"
                                                              : nullptr;
    if (mode && o.fullscreen) return std::string("--fullscreen is for the window; it does nothing with ") + mode;
    if (mode && given.contains("--scale"))
        return std::string("--scale is for the window; it does nothing with ") + mode;
    if (o.mute && (recording || o.frontEnd == FrontEndKind::Headless))
        return std::string("--mute does nothing with ") +
               (recording ? "--record, which keeps the sound" : "--headless");
    return {};
}

// --record takes a Matroska file's name, or "-" for standard output.
std::string badRecordName(const std::string& name) {
    const std::string_view extension = ".mkv";
    if (name.empty() || name == "-" || (name.size() > extension.size() && name.ends_with(extension))) return {};
    return "--record writes Matroska: the file's name must end in .mkv (or be - for standard output), not '" + name +
           "'";
}

const OptionSpec* optionNamed(std::string_view name) {
    for (const OptionSpec& spec : optionTable())
        if (spec.name == name || (!spec.alias.empty() && spec.alias == name)) return &spec;
    return nullptr;
}

// --help's columns: where an option's text starts, and the width its lines keep to.
constexpr size_t kTextColumn = 26, kLineWidth = 86;

// "  --dump-vram N:FILE", "  --help, -h".
std::string termOf(const OptionSpec& spec) {
    std::string term = "  " + spec.name;
    if (!spec.alias.empty()) term += ", " + spec.alias;
    if (spec.takesValue()) term += " " + spec.value.name;
    return term;
}

// An option's lines in --help: its text wrapped from kTextColumn on, below
// a term too long to leave two spaces before that column.
std::string entryOf(const OptionSpec& spec) {
    std::string out, line = termOf(spec);
    if (line.size() + 2 > kTextColumn) {
        out += line + "\n";
        line.clear();
    }
    line.resize(kTextColumn, ' ');
    std::string_view text = spec.help;
    while (!text.empty()) {
        const std::string_view word = text.substr(0, text.find(' '));
        text.remove_prefix(std::min(text.size(), word.size() + 1));
        const bool started = line.size() > kTextColumn;
        if (started && line.size() + 1 + word.size() > kLineWidth) {
            out += line + "\n";
            line.assign(kTextColumn, ' ');
        } else if (started) {
            line += ' ';
        }
        line += word;
    }
    return out + line + "\n";
}

}  // namespace

bool writesCaptures(const Options& o) {
    return !o.vramDumps.empty() || !o.screenshots.empty() || !o.wavPath.empty() || !o.tracePath.empty() ||
           !o.summaryPath.empty() || !o.oplLogPath.empty() || !o.oplTicksPath.empty();
}

std::string effectList() {
    std::string out;
    for (const ShowEffect& e : kShowEffects) {
        char line[96];
        const uint64_t frames = e.last - e.first + 1;
        std::snprintf(line, sizeof line, "%-13s %4llu-%-4llu  %4llu frames\n", std::string(e.name).c_str(),
                      (unsigned long long)e.first, (unsigned long long)e.last, (unsigned long long)frames);
        out += line;
    }
    return out;
}

ParseResult parseOptions(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& o = result.options;
    Given given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i], value;
        bool inlineValue = false;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionSpec* spec = optionNamed(name);
        if (!spec || (inlineValue && !spec->takesValue())) {
            result.error = "unknown option '" + arguments[i] + "' (see --help)";
            return result;
        }
        if (spec->takesValue() && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                result.error = "option " + name + " needs a value (see --help)";
                return result;
            }
            value = arguments[++i];
        }
        given.insert(spec->name);
        if (!spec->value.set(o, value)) {
            result.error = "bad value '" + value + "' for " + name + "; it takes " + spec->value.accepts;
            return result;
        }
    }
    if (!o.recordPath.empty() && (o.frontEnd == FrontEndKind::Window || o.frontEnd == FrontEndKind::Terminal)) {
        result.error = "--record runs headless; it cannot be combined with --window or --terminal";
        return result;
    }
    if (o.frontEnd == FrontEndKind::Headless && o.startFrame) {
        result.error = std::string(given.contains("--effect") ? "--effect" : "--start-frame") +
                       " needs a window, a terminal or --record to continue in";
        return result;
    }
    if (std::string bad = badWatching(o, given); !bad.empty()) {
        result.error = bad;
        return result;
    }
    result.error = pointlessOption(o, given);
    if (result.error.empty()) result.error = badRecordName(o.recordPath);
    return result;
}

std::string usageText() {
    std::string options;
    for (size_t group = 0; group < kOptionGroupHeadings.size(); ++group) {
        options += std::string(kOptionGroupHeadings[group]) + ":\n";
        for (const OptionSpec& spec : optionTable())
            if (size_t(spec.group) == group) options += entryOf(spec);
        options += "\n";
    }
    std::string keys;
    for (const KeyHelp& k : kKeyHelp) {
        std::string line = "  " + std::string(k.keys);
        line.resize(std::max<size_t>(line.size() + 2, kTextColumn), ' ');
        keys += line + std::string(k.what) + "\n";
    }
    return "Usage: meridovante [options]\n"
           "Runs the demo on an emulated PC.\n"
           "\n" +
           options + "Keys in the window and the terminal:\n" + keys +
           "\n"
           "Every capture is complete, or named with the reason at the end of the run. A file\n"
           "takes its name only once it is complete, so one that fails leaves an old file of\n"
           "that name as it was; a named pipe must have its reader before the run starts.\n"
           "--record - writes to standard output.\n"
           "\n"
           "Exit status: 0 the show ran and every capture is complete; 1 the program's own\n"
           "fatal path (out of memory); 2 a usage error found before the run (a bad option,\n"
           "a frame never reached, two outputs on one file, a named pipe nobody reads, an\n"
           "option that does nothing in the mode chosen, a window or terminal that cannot\n"
           "start); 3 a machine fault; 4 a capture was not written in full (F12 and F9 too);\n"
           "128+N ended by signal N (Ctrl+C, SIGTERM and SIGHUP end the show the normal way\n"
           "first).\n";
}

}  // namespace host
