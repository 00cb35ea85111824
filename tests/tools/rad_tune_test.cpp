// The demo's tune: made from its score by mkdata, long enough, and sounding
// through the emulated OPL2 without gaps or clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "tests/support/run_binary.h"
#include "tests/support/wav_file.h"
#include "tests/tools/rad_tunes.h"

using namespace testing_support;
namespace rad = mkdata::rad;

namespace {

constexpr const char* kTune = MERIDOVANTE_SOURCE_DIR "/data/morvenda.rad";
constexpr double kSampleRate = 49716;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

rad::Module tune() {
    rad::Module m;
    std::string error;
    EXPECT_TRUE(rad::read(readBytes(kTune), m, error)) << error;
    return m;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

TEST(Tune, TheDataFileIsWhatMkdataMakesFromTheScore) {
    ScratchFolder scratch;
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY_DIR "/mkdata", {"--out", scratch.path("data")}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(scratch.path("data/morvenda.rad")), readBytes(kTune)) << "data/ is stale: run mkdata";
}

TEST(Tune, RunsOver100SecondsBeforeItLoopsOnAllNineChannelsFromItsFirstLine) {
    const rad::Module m = tune();
    EXPECT_TRUE(rad::agreementProblems(m).empty());
    // Walk the order list as it plays, with the speed changes where they fall.
    uint64_t ticks = 0;
    int speed = m.speed;
    std::array<bool, 9> used{};
    std::vector<bool> visited(m.orders.size(), false);
    for (size_t pos = 0; pos < m.orders.size() && !visited[pos];) {
        visited[pos] = true;
        const uint8_t o = m.orders[pos];
        if (o >= rad::kJump) {
            pos = o - rad::kJump;
            continue;
        }
        for (const rad::Line& line : m.patterns.at(o).lines) {
            for (size_t ch = 0; ch < 9; ++ch) {
                if (line[ch].effect == rad::kSetSpeed) speed = line[ch].param;
                used[ch] = used[ch] || (line[ch].note >= 1 && line[ch].note <= 12);
            }
            ticks += uint64_t(speed);
        }
        ++pos;
    }
    EXPECT_GE(double(ticks) / 50, 100.0);
    for (size_t ch = 0; ch < 9; ++ch) EXPECT_TRUE(used[ch]) << "channel " << ch;
    const rad::Line& first = m.patterns.at(m.orders[0]).lines[0];
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const rad::Cell& c) { return c.note >= 1 && c.note <= 12; }))
        << "the tune sounds from its first tick";
}

TEST(Tune, SoundsInEveryTwoSecondsOfItsFirst100AndNeverReachesFullScale) {
    ScratchFolder scratch;
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY_DIR "/radplay",
                                    {kTune, "--wav", scratch.path("t.wav"), "--seconds", "100"}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> s = wavSamples(scratch.path("t.wav"));
    ASSERT_NEAR(double(s.size()), 100 * kSampleRate, 20);  // the chip runs at 14.31818 MHz / 288
    const size_t window = size_t(2 * kSampleRate), step = size_t(kSampleRate / 10);
    double quietest = 1e9;
    for (size_t at = 0; at + window <= s.size(); at += step) quietest = std::min(quietest, rms(s, at, at + window));
    EXPECT_GT(20 * std::log10(quietest / 32768), -40.0) << "a quiet stretch of 2 s";
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(20 * std::log10(peak / 32768.0), -3.0) << "headroom below full scale";
    // The arrangement builds: the intro (first 10.24 s) and the breakdown
    // (33.28-40.96 s) are quieter than the main theme around them.
    auto level = [&](double from, double to) { return rms(s, size_t(from * kSampleRate), size_t(to * kSampleRate)); };
    EXPECT_LT(level(0, 10.24), level(10.24, 33.28));
    EXPECT_LT(level(33.28, 40.96), level(10.24, 33.28));
    EXPECT_LT(level(33.28, 40.96), level(40.96, 94.72));
}

}  // namespace
