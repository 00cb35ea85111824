// The command line: values, errors, and the combinations that make no sense.
#include <gtest/gtest.h>

#include "host/options/options.h"

using host::parseOptions;

namespace {

// Mixes the two spellings of a value, "--name value" and "--name=value", in one command line. The
// options are chosen to be compatible: --ega-switch needs the EGA adapter, and --scale, --mute and
// --fullscreen are accepted beside --window.
TEST(Options, ValuesReachTheirFields) {
    const host::ParseResult r =
        parseOptions({"--adapter", "ega", "--ega-switch=8", "--time", "23:59:59.99", "--frames", "300", "--scale",
                      "smooth", "--start-frame", "1500", "--window", "--mute", "--stats", "--fullscreen"});
    // ASSERT rather than EXPECT ends the test here if the line was refused, so the fields below
    // are read only after a successful parse.
    ASSERT_EQ(r.error, "");
    const host::Options& o = r.options;
    EXPECT_EQ(o.adapter, host::Adapter::Ega);
    EXPECT_EQ(o.egaSwitch, 8);
    // The last hundredth of a day: 23:59:59 is 86,399 seconds, times 100 plus 99 gives 8,639,999.
    EXPECT_EQ(o.startHundredths, 8639999u);
    EXPECT_EQ(o.frames, 300u);
    EXPECT_TRUE(o.smoothScaling);
    EXPECT_EQ(o.startFrame, 1500u);
    EXPECT_EQ(o.frontEnd, host::FrontEndKind::Window);
    EXPECT_TRUE(o.mute && o.stats && o.fullscreen);
}

TEST(Options, DefaultsWatchInWhateverExistsAtIntegerScale) {
    const host::ParseResult r = parseOptions({});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frontEnd, host::FrontEndKind::Automatic);
    EXPECT_FALSE(r.options.smoothScaling);
    EXPECT_EQ(r.options.startFrame, 0u);
    // The start time is an optional, so "not given" stays distinct from midnight, which parses to
    // 0.
    EXPECT_FALSE(r.options.startHundredths.has_value());
}

// Repeating the option adds to a list in command-line order; a later one does not replace an
// earlier one.
TEST(Options, ScreenshotsAndDumpsTakeFrameColonFile) {
    const host::ParseResult r = parseOptions({"--screenshot", "10:a.png", "--screenshot=20:b:c.png"});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.screenshots.size(), 2u);
    EXPECT_EQ(r.options.screenshots[1].frame, 20u);
    // Only the first colon separates frame and file: "20:b:c.png" gives frame 20 and "b:c.png", so
    // a path may contain colons itself.
    EXPECT_EQ(r.options.screenshots[1].path, "b:c.png");
}

TEST(Options, ErrorsAreOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // Each row pairs a refused command line with text its error has to contain. For two options
    // that conflict, that is the one to be named, whichever order they come in: --record is blamed
    // both before --window and after --terminal.
    const Case cases[] = {
        {{"--scale", "fit"}, "--scale"},
        {{"--start-frame", "0"}, "--start-frame"},
        {{"--time", "12:00"}, "--time"},
        {{"--time", "12:60:00.00"}, "--time"},
        {{"--frames", "-1"}, "--frames"},
        {{"--record"}, "--record"},
        {{"--mute=yes"}, "--mute"},
        {{"--headless", "--start-frame", "100"}, "--start-frame"},
        {{"--record", "x.mkv", "--window"}, "--record"},
        {{"--terminal", "--record", "x.mkv"}, "--record"},
        {{"--window", "--bogus"}, "--bogus"},
        // Options that would do nothing in the mode chosen.
        {{"--ega-switch", "3"}, "--ega-switch"},
        {{"--adapter", "cga", "--ega-switch", "3"}, "--ega-switch"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--terminal", "--scale", "smooth"}, "--scale"},
        {{"--record", "x.mkv", "--mute"}, "--mute"},
        // --record takes a Matroska file or "-", nothing ffmpeg could take for something else.
        {{"--record", "x.avi"}, ".mkv"},
        {{"--record", "pipe:1"}, ".mkv"},
        {{"--record", "-y"}, ".mkv"},
    };
    for (const Case& c : cases) {
        const host::ParseResult r = parseOptions(c.args);
        // This also catches a line that was wrongly accepted: its error is empty, and no mention
        // can be found in an empty string.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

// Names in any case, the time without hundredths, an effect's first frame.
TEST(Options, NamesInAnyCaseTheTimeWithoutHundredthsAndEffects) {
    struct Case {
        std::vector<std::string> args;
        host::Adapter adapter;
        uint32_t hundredths;
        uint64_t startFrame;
    };
    // Times are hundredths since midnight: 12:34:56 is 45,296 seconds, so 4,529,600. An effect
    // sets startFrame to its first frame, which has to agree with the table effectList() prints
    // (plasma 2000, rotozoom 2800); without one it stays 0. The rows that give no adapter expect
    // VGA, the default.
    const Case cases[] = {
        {{"--adapter", "VGA", "--time", "12:34:56"}, host::Adapter::Vga, 4529600, 0},
        {{"--adapter=Cga", "--time", "00:00:01.50"}, host::Adapter::Cga, 150, 0},
        {{"--adapter", "eGa", "--time", "23:59:59", "--effect", "plasma"}, host::Adapter::Ega, 8639900, 2000},
        {{"--effect=ROTOZOOM", "--time", "00:00:00"}, host::Adapter::Vga, 0, 2800},
        {{"--effect", "group-logo", "--time", "00:00:00"}, host::Adapter::Vga, 0, 1},
    };
    for (const Case& c : cases) {
        const host::ParseResult r = parseOptions(c.args);
        // The label is args[1], so a row added here needs at least two arguments.
        ASSERT_EQ(r.error, "") << c.args[1];
        EXPECT_EQ(r.options.adapter, c.adapter) << c.args[1];
        // An optional without a value compares unequal to a number, so a time that was not stored
        // fails here too, even where 0 is expected.
        EXPECT_EQ(r.options.startHundredths, c.hundredths) << c.args[1];
        EXPECT_EQ(r.options.startFrame, c.startFrame) << c.args[1];
    }
    // --terminal is needed for --colors to be accepted, and --loop goes with it because the
    // terminal is a way of watching, unlike --headless or --record.
    const host::ParseResult r = parseOptions({"--loop", "--colors", "256", "--screenshot-raw", "--terminal"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.loop && r.options.rawScreenshots);
    EXPECT_EQ(r.options.colours, host::TerminalColours::Palette256);
    EXPECT_TRUE(parseOptions({"--list-effects"}).options.listEffects);
}

// A bad value is answered with what the option takes; combinations that
// cannot work say why.
TEST(Options, BadValuesSayWhatIsTakenAndWatchingOptionsThatCannotWork) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The expected texts are fragments of the messages, so rewording an error may mean changing
    // its row. --effect and --start-frame exclude each other because both set the first frame to
    // show.
    const Case cases[] = {
        {{"--adapter", "hercules"}, "takes cga, ega or vga"},
        {{"--time", "25:00:00"}, "HH:MM:SS or HH:MM:SS.hh"},
        {{"--scale", "fit"}, "integer or smooth"},
        {{"--colors", "8"}, "16, 256 or truecolor"},
        {{"--effect", "credits"}, "group-logo, dots, plasma, picture, wobble, rotozoom, checkerboard"},
        {{"--frames", "0"}, "a frame from 1 on"},
        {{"--effect", "dots", "--start-frame", "5"}, "give one"},
        {{"--effect", "dots", "--headless"}, "--effect needs a window"},
        {{"--loop", "--headless"}, "not --headless"},
        {{"--loop", "--record", "x.mkv"}, "not --record"},
        {{"--loop", "--wav", "x.wav"}, "a capture of one run"},
        {{"--colors", "16", "--window"}, "--colors is for the terminal"},
    };
    for (const Case& c : cases) {
        const std::string error = parseOptions(c.args).error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Compares the whole text, column padding included. Both ends of a range count, so dots has 1999 -
// 719 + 1 = 1281 frames, and each effect begins on the frame after the previous one ends.
TEST(Options, TheEffectListHasEveryEffectInShowOrderWithItsFrames) {
    EXPECT_EQ(host::effectList(),
              "group-logo       1-718    718 frames\n"
              "dots           719-1999  1281 frames\n"
              "plasma        2000-2199   200 frames\n"
              "picture       2200-2551   352 frames\n"
              "wobble        2552-2799   248 frames\n"
              "rotozoom      2800-2964   165 frames\n"
              "checkerboard  2965-5689  2725 frames\n");
}

// The accepted counterparts of the refusals above: "-" is a valid recording target although "-y"
// is not, and a colon does no harm in a name that ends in .mkv.
TEST(Options, ModesTakeTheirOwnOptions) {
    // The list's type is spelled out because nested braces alone give the loop nothing to deduce
    // it from.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--adapter", "ega", "--ega-switch", "3"},
             {"--fullscreen", "--scale", "smooth", "--mute"},  // the automatic choice may be a window
             {"--record", "-"},
             {"--record", "12:00.mkv"},
         })
        EXPECT_EQ(parseOptions(args).error, "") << args[0] << " " << args[1];
}

// --start-frame is refused with --headless but allowed with --record. Here --frames is the larger
// number, 2300 against 2000.
TEST(Options, RecordingCanStartAtAFrame) {
    const host::ParseResult r = parseOptions({"--record", "x.mkv", "--start-frame", "2000", "--frames", "2300"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.recordPath, "x.mkv");
}

TEST(Options, UsageNamesEveryWatchingOption) {
    const std::string usage = host::usageText();
    // Looks for each name anywhere in the text, so order and layout of the usage are free. The
    // keys used while watching are checked along with the options.
    for (const char* name : {"--window", "--terminal", "--headless", "--fullscreen", "--scale", "--mute",
                             "--start-frame", "--stats", "--record", "--effect", "--loop", "--colors", "--list-effects",
                             "--screenshot-raw", "F11", "F12", "Page Down", "F9", "Space"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
