// Command-line options of the `meridovante` binary: options of the PC and of
// the front-ends (the demo program itself takes none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The display adapter the PC is built with.
enum class Adapter { Cga, Ega, Vga };

enum class FrontEndKind { Automatic, Window, Terminal, Headless };

// How the terminal is told colours: chosen from COLORTERM and the terminal's
// colour count, or forced.
enum class TerminalColours { Automatic, Sixteen, Palette256, TrueColour };

struct FrameFile {
    uint64_t frame;
    std::string path;
    // As the option's value is written: "FRAME:PATH".
    std::string spelled() const { return std::to_string(frame) + ":" + path; }
};

struct Options {
    Adapter adapter = Adapter::Vga;
    int egaSwitch = 9;
    std::optional<uint32_t> startHundredths;  // default: the host's local time
    uint32_t conventionalKb = 640;
    uint32_t nearHeapBytes = 0;  // 0: all the data segment allows
    std::optional<uint64_t> frames;
    std::vector<FrameFile> vramDumps;
    std::vector<FrameFile> screenshots;
    std::string wavPath;
    std::string tracePath;
    std::string summaryPath;
    std::string oplLogPath;
    std::string oplTicksPath;
    std::string folder;  // where the program runs (the folder holding data/)
    FrontEndKind frontEnd = FrontEndKind::Automatic;

    // Front-end settings.
    bool fullscreen = false;
    bool smoothScaling = false;
    bool mute = false;
    bool stats = false;
    std::string recordPath;
    uint64_t startFrame = 0;  // --start-frame, or the first frame of --effect
    bool loop = false;
    bool rawScreenshots = false;  // the adapter's own dots, not the monitor's 4:3
    TerminalColours colours = TerminalColours::Automatic;

    bool help = false;
    bool version = false;
    bool listEffects = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseOptions(const std::vector<std::string>& arguments);

// Whether the run writes files as it goes (--wav, --summary, ...). They
// describe one uninterrupted run from power-on, which --loop and a viewer's
// jumps would break.
bool writesCaptures(const Options& options);

// What --list-effects prints: the effects in show order with their frames.
std::string effectList();

// The --help text. The manual page is made from it too, by the conventions
// packaging/manual.h states.
std::string usageText();

// "HH:MM:SS.hh" or "HH:MM:SS" as hundredths of a second since midnight.
std::optional<uint32_t> parseTimeOfDay(const std::string& text);

}  // namespace host
