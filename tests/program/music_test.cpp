// The music module: the tune loaded into far memory and prepared, played
// from the timer interrupt, silenced and freed.
#include <gtest/gtest.h>

#include <functional>

#include "src/file.h"
#include "src/mem.h"
#include "src/music.h"
#include "src/player.h"
#include "src/timer.h"
#include "src/timera.h"
#include "tests/program/player_tune.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

std::vector<uint8_t> oneNote() {
    player_test::Tune t;
    t.patterns[0] = player_test::pattern({{0, {{0, 4, 9, 1}}}});
    return t.bytes();
}

size_t writesOf(pc::Machine& m, uint8_t reg) {
    size_t n = 0;
    for (const auto& w : m.adlib().writeLog()) n += w.reg == reg;
    return n;
}

// Runs `body` as a program whose data folder holds "morvenda.rad" (unless
// `tune` is null), with the memory tracker and the data folder set up, as
// init has them when it calls music_init.
void withTune(const std::vector<uint8_t>* tune, const std::function<void(pc::Machine&)>& body) {
    DataFolder folder;
    if (tune) folder.write("morvenda.rad", *tune);
    pc::Machine m(folder.config());
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        body(m);
    });
}

TEST(Music, InitLoadsTheWholeFileIntoAFarBlockAndPreparesIt) {
    const std::vector<uint8_t> tune = oneNote();
    withTune(&tune, [&](pc::Machine& m) {
        m.adlib().enableWriteLog(true);
        music_init("morvenda.rad");
        ASSERT_FALSE(music_songData.isNull());
        EXPECT_EQ(music_songData.offset, 0);
        const auto held = pc::bytes(music_songData, uint32_t(tune.size()));
        EXPECT_TRUE(std::equal(held.begin(), held.end(), tune.begin()));
        EXPECT_EQ(m.adlib().writeLog().size(), size_t(0xF5 - 0x20 + 1) + 3) << "silenced and set up, nothing played";
        PlayMusic();
        EXPECT_EQ(m.adlib().registers()[0xB0], 0x32) << "the tune was prepared: its note plays";
    });
}

TEST(Music, AMissingTuneLeavesANullPointerAndASilentRoutine) {
    withTune(nullptr, [](pc::Machine& m) {
        m.adlib().enableWriteLog(true);
        music_init("morvenda.rad");
        EXPECT_TRUE(music_songData.isNull());
        EXPECT_EQ(mem_stats.count, 0);
        const size_t set = m.adlib().writeLog().size();
        EXPECT_EQ(set, size_t(0xF5 - 0x20 + 1) + 3) << "the card is silenced and set up all the same";
        for (int i = 0; i < 50; ++i) PlayMusic();
        EXPECT_EQ(m.adlib().writeLog().size(), set);
    });
}

TEST(Music, PlayHooksTheRoutineOntoTheTimerTickAtInterruptLevel) {
    const std::vector<uint8_t> tune = oneNote();
    PortLog log;
    withTune(&tune, [&](pc::Machine& m) {
        music_init("morvenda.rad");
        timer_init();
        music_play();
        EXPECT_EQ(timer_callback, pc::farAddressOf(PlayMusic, "PlayMusic"));
        m.trace().attach(&log);
        m.advanceTo(m.scheduler().now() + seconds(0.5));
        m.trace().detach(&log);
        timer_deinit();
        EXPECT_EQ(m.adlib().registers()[0xB0], 0x32);
    });
    const auto data = log.writesTo(0x389);
    ASSERT_FALSE(data.empty()) << "the first tick played the note";
    for (const auto& w : data) EXPECT_GT(w.depth, 0) << "only from the interrupt";
}

// InitPlayer's refusal is not looked at: a tune that is missing or not a RAD
// 1.0 module is hooked onto the tick all the same, plays nothing, and is
// silenced and freed at the end like any other.
struct Unplayable {
    const char* what;
    size_t offset;  // the byte changed, or SIZE_MAX for no file at all
    uint8_t value;
};

class MusicUnplayable : public testing::TestWithParam<Unplayable> {};

TEST_P(MusicUnplayable, IsHookedAllTheSameAndStaysSilent) {
    std::vector<uint8_t> tune = oneNote();
    const bool missing = GetParam().offset == SIZE_MAX;
    if (!missing) tune[GetParam().offset] = GetParam().value;
    withTune(missing ? nullptr : &tune, [&](pc::Machine& m) {
        music_init("morvenda.rad");
        EXPECT_EQ(music_songData.isNull(), missing);
        timer_init();
        m.adlib().enableWriteLog(true);
        music_play();
        EXPECT_EQ(timer_callback, pc::farAddressOf(PlayMusic, "PlayMusic"));
        const uint32_t ticks = timer_frameCount;
        m.advanceTo(m.scheduler().now() + seconds(0.5));
        EXPECT_GT(timer_frameCount, ticks + 20) << "the tick ran";
        EXPECT_TRUE(m.adlib().writeLog().empty()) << "and played nothing";
        timer_deinit();
        music_deinit();
        EXPECT_EQ(m.adlib().writeLog().size(), size_t(0xF5 - 0x20 + 1));
        EXPECT_EQ(mem_stats.count, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Tunes, MusicUnplayable,
                         testing::Values(Unplayable{"missing", SIZE_MAX, 0}, Unplayable{"not_RAD", 0, 'X'},
                                         Unplayable{"version_2_1", 0x10, 0x21}),
                         [](const testing::TestParamInfo<Unplayable>& p) { return std::string(p.param.what); });

TEST(Music, DeinitSilencesTheCardAndFreesTheTune) {
    const std::vector<uint8_t> tune = oneNote();
    withTune(&tune, [](pc::Machine& m) {
        music_init("morvenda.rad");
        EXPECT_EQ(mem_stats.count, 1);
        PlayMusic();
        m.adlib().enableWriteLog(true);
        music_deinit();
        EXPECT_EQ(mem_stats.count, 0);
        EXPECT_EQ(m.adlib().writeLog().size(), size_t(0xF5 - 0x20 + 1));
        EXPECT_EQ(writesOf(m, 0xB0), 1u);
        EXPECT_EQ(m.adlib().registers()[0xB0], 0x00) << "keyed off";
    });
}

}  // namespace
