// The command line: values, errors, and the combinations that make no sense.
#include <gtest/gtest.h>

#include "host/options.h"

using host::parseOptions;

namespace {

TEST(Options, ValuesReachTheirFields) {
    const host::ParseResult r = parseOptions({"--adapter", "ega", "--ega-switch=8", "--time", "23:59:59.99",
                                              "--frames", "300", "--scale", "smooth", "--start-frame", "1500",
                                              "--terminal", "--mute", "--stats", "--fullscreen"});
    ASSERT_EQ(r.error, "");
    const host::Options& o = r.options;
    EXPECT_EQ(o.adapter, pc::AdapterKind::Ega);
    EXPECT_EQ(o.egaSwitch, 8);
    EXPECT_EQ(o.startHundredths, 8639999u);
    EXPECT_EQ(o.frames, 300u);
    EXPECT_TRUE(o.smoothScaling);
    EXPECT_EQ(o.startFrame, 1500u);
    EXPECT_EQ(o.frontEnd, host::FrontEndKind::Terminal);
    EXPECT_TRUE(o.mute && o.stats && o.fullscreen);
}

TEST(Options, DefaultsWatchInWhateverExistsAtIntegerScale) {
    const host::ParseResult r = parseOptions({});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frontEnd, host::FrontEndKind::Automatic);
    EXPECT_FALSE(r.options.smoothScaling);
    EXPECT_EQ(r.options.startFrame, 0u);
    EXPECT_FALSE(r.options.startHundredths.has_value());
}

TEST(Options, ScreenshotsAndDumpsTakeFrameColonFile) {
    const host::ParseResult r = parseOptions({"--screenshot", "10:a.png", "--screenshot=20:b:c.png"});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.screenshots.size(), 2u);
    EXPECT_EQ(r.options.screenshots[1].frame, 20u);
    EXPECT_EQ(r.options.screenshots[1].path, "b:c.png");
}

TEST(Options, ErrorsAreOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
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
    };
    for (const Case& c : cases) {
        const host::ParseResult r = parseOptions(c.args);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(Options, RecordingCanStartAtAFrame) {
    const host::ParseResult r = parseOptions({"--record", "x.mkv", "--start-frame", "2000", "--frames", "2300"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.recordPath, "x.mkv");
}

TEST(Options, UsageNamesEveryWatchingOption) {
    const std::string usage = host::usageText();
    for (const char* name : {"--window", "--terminal", "--headless", "--fullscreen", "--scale", "--mute",
                             "--start-frame", "--stats", "--record", "F11", "F12"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
