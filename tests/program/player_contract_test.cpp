// The replay routine's contract with the demo: how it writes a register,
// what InitPlayer and EndPlayer write, what InitPlayer accepts.
#include <gtest/gtest.h>

#include "tests/program/player_tune.h"

using namespace player_test;
using testing_support::PortLog;
using testing_support::runProgram;

namespace {

std::vector<uint8_t> silentTune() {
    Tune t;
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}});
    return t.bytes();
}

TEST(PlayerContract, OneRegisterWriteIsIndexSixStatusReadsValueAndTwentyTwoStatusReads) {
    pc::Machine m(pc::MachineConfig{});
    PortLog log;
    log.reads = true;
    runProgram(m, [&] {
        m.trace().attach(&log);
        meridovante::EndPlayer();
        m.trace().detach(&log);
    });
    ASSERT_EQ(log.accesses.size(), size_t(0xF5 - 0x20 + 1) * 30) << "30 port accesses per register";
    for (size_t i = 0; i < 30; ++i) {
        const auto& a = log.accesses[i];
        const bool indexWrite = i == 0, dataWrite = i == 7;
        EXPECT_EQ(a.write, indexWrite || dataWrite) << "access " << i;
        EXPECT_EQ(a.port, dataWrite ? 0x389 : 0x388) << "access " << i;
    }
    EXPECT_EQ(log.accesses[0].value, 0x20);
    EXPECT_EQ(log.accesses[7].value, 0x00);
}

// Every write the routine makes, in InitPlayer and in the replay steps of
// notes, instruments, slides and volumes alike, is the same 30 accesses; and
// playing leaves the tune's bytes as they were.
TEST(PlayerContract, EveryWriteOfInitAndPlayIsTheSameThirtyAccessesAndTheTuneStaysAsItIs) {
    Tune t;
    t.instruments.push_back({2, voice(2)});
    t.patterns[0] = pattern({{0, {{0, 4, 9, 1, 0x1, 5}, {1, 3, 2, 2, 0xA, 3}}},
                             {1, {{0, 5, 1, 0, 0x3, 4}, {1, 0, 0, 0, 0xC, 20}}},
                             {2, {{0, 0, 15, 0}}}});
    const std::vector<uint8_t> tune = t.bytes();
    pc::Machine m(pc::MachineConfig{});
    PortLog log;
    log.reads = true;
    runProgram(m, [&] {
        pc::cli();
        const pc::FarPtr block = placeInMemory(tune);
        m.adlib().enableWriteLog(true);
        m.trace().attach(&log);
        EXPECT_EQ(meridovante::InitPlayer(block, uint16_t(tune.size())), 0);
        for (int i = 0; i < 24; ++i) meridovante::PlayMusic();
        m.trace().detach(&log);
        const auto held = pc::bytes(block, uint32_t(tune.size()));
        EXPECT_TRUE(std::equal(held.begin(), held.end(), tune.begin()));
    });
    const auto& writes = m.adlib().writeLog();
    ASSERT_GT(writes.size(), size_t(0xF5 - 0x20 + 1) + 3 + 30) << "the steps wrote registers too";
    ASSERT_EQ(log.accesses.size(), writes.size() * 30);
    for (size_t w = 0; w < writes.size(); ++w) {
        for (size_t i = 0; i < 30; ++i) {
            const auto& a = log.accesses[w * 30 + i];
            const bool indexWrite = i == 0, dataWrite = i == 7;
            ASSERT_EQ(a.write, indexWrite || dataWrite) << "write " << w << ", access " << i;
            ASSERT_EQ(a.port, dataWrite ? 0x389 : 0x388) << "write " << w << ", access " << i;
        }
        EXPECT_EQ(log.accesses[w * 30].value, writes[w].reg) << "write " << w;
        EXPECT_EQ(log.accesses[w * 30 + 7].value, writes[w].value) << "write " << w;
    }
}

TEST(PlayerContract, EndPlayerClearsEveryRegisterFrom20hToF5hInAscendingOrder) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        m.adlib().enableWriteLog(true);
        meridovante::EndPlayer();
    });
    const auto& writes = m.adlib().writeLog();
    ASSERT_EQ(writes.size(), size_t(0xF5 - 0x20 + 1));
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].reg, 0x20 + i);
        EXPECT_EQ(writes[i].value, 0x00);
    }
}

TEST(PlayerContract, InitPlayerSilencesThenSetsUpTheCardWhateverTheTune) {
    const std::vector<uint8_t> good = silentTune();
    std::vector<uint8_t> bad = good;
    bad[0] = 'X';
    for (const auto& tune : {good, bad}) {
        const Replay r = replay(tune, 0);
        ASSERT_EQ(r.initWrites.size(), size_t(0xF5 - 0x20 + 1) + 3);
        for (size_t i = 0; i <= 0xF5 - 0x20; ++i) EXPECT_EQ(r.initWrites[i].reg, 0x20 + i);
        const std::vector<std::pair<uint8_t, uint8_t>> setup{{0x01, 0x20}, {0x08, 0x00}, {0xBD, 0x00}};
        EXPECT_EQ(pairs({r.initWrites.end() - 3, r.initWrites.end()}), setup);
    }
}

TEST(PlayerContract, InitPlayerChecksTheSignatureAndTheVersionOnly) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        int16_t result;
    };
    const Case cases[] = {
        {"a RAD 1.0 tune", 0, 'R', 0},     {"another first letter", 0, 'r', 1},
        {"no space after RAD", 3, '_', 1}, {"the rest of the signature is not checked", 4, 'x', 0},
        {"version 2.1", 0x10, 0x21, 1},    {"version 1.1", 0x10, 0x11, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> tune = silentTune();
        tune[c.offset] = c.value;
        const Replay r = replay(tune, 3);
        EXPECT_EQ(r.initResult, c.result) << c.what;
        const size_t writes = r.steps[0].size() + r.steps[1].size() + r.steps[2].size();
        if (c.result == 0) EXPECT_GT(writes, 0u) << c.what << ": the first line plays";
        else EXPECT_EQ(writes, 0u) << c.what << ": nothing prepared, nothing played";
    }
}

TEST(PlayerContract, NoTuneAtAllIsRefusedAndStaysSilent) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        m.adlib().enableWriteLog(true);
        EXPECT_EQ(meridovante::InitPlayer(pc::FarPtr{}, 0), 1);
        const size_t after = m.adlib().writeLog().size();
        for (int i = 0; i < 100; ++i) meridovante::PlayMusic();
        EXPECT_EQ(m.adlib().writeLog().size(), after);
    });
}

TEST(PlayerContract, PlayMusicLeavesInterruptsOffAndTouchesOnlyTheAdLib) {
    pc::Machine m(pc::MachineConfig{});
    PortLog log;
    runProgram(m, [&] {
        pc::cli();
        const pc::FarPtr block = placeInMemory(silentTune());
        meridovante::InitPlayer(block, uint16_t(silentTune().size()));
        m.trace().attach(&log);
        const pc::FarPtr play = pc::farAddressOf(meridovante::PlayMusic, "PlayMusic");
        for (int i = 0; i < 50; ++i) {
            pc::callFar(play);
            EXPECT_FALSE(m.cpu().interruptsEnabled());
        }
        m.trace().detach(&log);
    });
    ASSERT_FALSE(log.accesses.empty());
    for (const auto& a : log.accesses) EXPECT_TRUE(a.port == 0x388 || a.port == 0x389) << std::hex << a.port;
}

}  // namespace
