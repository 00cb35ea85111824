// The AdLib's 49,716 Hz on a 48 or 44.1 kHz device: the resampler's
// quality, and the playout buffer's latency and underrun accounting, its
// volume, its pauses and its cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "host/audio/playout.h"
#include "host/audio/resampler.h"

namespace {

constexpr uint32_t kAdLibHz = 49716;

std::vector<int16_t> sine(double hz, uint32_t rate, size_t count, double amplitude = 16000) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return s;
}

// Level of `signal` at `hz` and of everything else, by a least-squares fit of that sine.
struct Fit {
    double tone, rest;
};
Fit fitSine(const std::vector<int16_t>& y, double hz, uint32_t rate, size_t from) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double p = 2 * std::numbers::pi * hz * double(i) / rate, s = std::sin(p), c = std::cos(p);
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double p = 2 * std::numbers::pi * hz * double(i) / rate;
        rest += std::pow(y[i] - a * std::sin(p) - b * std::cos(p), 2);
    }
    const double n = double(y.size() - from);
    return {std::sqrt((a * a + b * b) / 2), std::sqrt(rest / n)};
}

double decibels(double ratio) { return 20 * std::log10(ratio); }

std::vector<int16_t> resampleAll(const std::vector<int16_t>& in, uint32_t to, size_t block) {
    host::Resampler r(kAdLibHz, to);
    std::vector<int16_t> out;
    for (size_t i = 0; i < in.size(); i += block)
        r.process(std::span(in).subspan(i, std::min(block, in.size() - i)), out);
    return out;
}

TEST(FrontendSound, AudibleTonesComeThroughClean) {
    for (const uint32_t to : {48000u, 44100u}) {
        for (const double hz : {440.0, 5000.0, 15000.0}) {
            const std::vector<int16_t> out = resampleAll(sine(hz, kAdLibHz, kAdLibHz), to, 710);
            const Fit fit = fitSine(out, hz, to, 200);
            EXPECT_NEAR(decibels(fit.tone / (16000 / std::sqrt(2))), 0.0, 0.1) << hz << " Hz at " << to;
            EXPECT_LT(decibels(fit.rest / fit.tone), -70) << hz << " Hz at " << to << ": noise and distortion";
        }
    }
}

TEST(FrontendSound, ToneAboveTheDeviceNyquistDoesNotFoldBack) {
    // 23 kHz exists at 49,716 Hz; at 44.1 kHz it would alias to 21.1 kHz.
    const std::vector<int16_t> out = resampleAll(sine(23000, kAdLibHz, kAdLibHz), 44100, 1000);
    const Fit alias = fitSine(out, 44100 - 23000, 44100, 200);
    EXPECT_LT(decibels(alias.tone / 16000), -60);
}

TEST(FrontendSound, OutputDoesNotDependOnBlockSizeAndKeepsTheRate) {
    const std::vector<int16_t> in = sine(1000, kAdLibHz, 3 * kAdLibHz);
    const std::vector<int16_t> whole = resampleAll(in, 48000, in.size());
    EXPECT_EQ(resampleAll(in, 48000, 709), whole);
    EXPECT_EQ(resampleAll(in, 48000, 1), whole);
    // Three seconds in, three seconds out, less the filter's look-ahead.
    const double expected = 3 * 48000.0 - host::Resampler::latencyInputSamples() * 48000.0 / kAdLibHz;
    EXPECT_NEAR(double(whole.size()), expected, 2);
}

TEST(FrontendSound, FullScaleInputDoesNotWrapAround) {
    std::vector<int16_t> square(20000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? int16_t(32767) : int16_t(-32768);
    const std::vector<int16_t> out = resampleAll(square, 48000, 512);
    // The filter overshoots a square wave by some 9 % a sample or so from
    // each edge (Gibbs); clipping keeps those peaks at full scale.
    int clipped = 0;
    for (size_t i = 100; i + 100 < out.size(); ++i) {
        const size_t at = size_t(double(i) * kAdLibHz / 48000);  // the input position of output i
        const bool high = square[at - 1] > 0;
        if (high != (square[at] > 0) || high != (square[at + 1] > 0) || high != (square[at + 2] > 0)) continue;
        ASSERT_EQ(out[i] > 0, high) << i;
        clipped += out[i] == 32767 || out[i] == -32768;
    }
    EXPECT_GT(clipped, 100);
}

TEST(FrontendSound, PlayingStartsAtTheTargetLevelAndCountsEachUnderrunOnce) {
    host::PlayoutBuffer b(1000, 5000);
    std::vector<int16_t> block(480);
    b.push(std::vector<int16_t>(999, 7));
    b.pull(block);
    EXPECT_EQ(block[0], 0) << "still filling: silence, not an underrun";
    EXPECT_EQ(b.underruns(), 0u);
    b.push(std::vector<int16_t>(1, 7));
    b.pull(block);
    b.pull(block);
    EXPECT_EQ(block[479], 7);
    EXPECT_EQ(b.level(), 40u);
    b.pull(block);  // 40 samples, then silence
    EXPECT_EQ(block[39], 7);
    EXPECT_EQ(b.underruns(), 1u);
    EXPECT_LT(std::abs(block[479]), 7) << "the gap fades from the last sample";
    b.push(std::vector<int16_t>(500, 9));
    b.pull(block);
    EXPECT_EQ(b.underruns(), 1u) << "after an underrun it waits for the target again";
    EXPECT_EQ(b.level(), 500u);
}

TEST(FrontendSound, BurstsDropTheOldestSamplesAtTheLimit) {
    host::PlayoutBuffer b(100, 300);
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    b.push(ramp);
    EXPECT_EQ(b.level(), 300u);
    EXPECT_EQ(b.dropped(), 700u);
    std::vector<int16_t> out(3);
    b.pull(out);
    EXPECT_EQ(out, (std::vector<int16_t>{700, 701, 702}));
}

// The viewer's volume: after a glide of a few milliseconds every sample is
// its level times the gain, rounded; at full scale nothing wraps or clips,
// since no gain goes above 1.
TEST(FrontendSound, VolumeStepsScaleEverySampleAndNeverClip) {
    const double step = std::pow(10.0, -3.0 / 20.0);
    for (const double gain : {1.0, step, step * step, std::pow(step, 10), 0.0, 1.5}) {
        SCOPED_TRACE(gain);
        host::PlayoutBuffer b(10, 20000);
        std::vector<int16_t> in(4000);
        for (size_t i = 0; i < in.size(); ++i) in[i] = int16_t(i % 2 ? 32767 : -32768) / int16_t(1 + i % 3);
        b.setGain(gain);
        b.push(in);
        std::vector<int16_t> out(in.size());
        b.pull(out);
        const double applied = std::min(gain, 1.0);
        for (size_t i = host::PlayoutBuffer::kGlide; i < out.size(); ++i)
            ASSERT_NEAR(out[i], in[i] * applied, 0.5 + 1e-9) << i;
        for (size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::abs(int(out[i])), std::abs(int(in[i]))) << i;
    }
}

// A pause fades out within a glide and holds the rest: nothing is lost,
// nothing counts as an underrun, and it plays on from there when resumed.
// A cut fades out what was pushed before it and drops the rest of it.
TEST(FrontendSound, PausesHoldTheSoundAndCutsDropIt) {
    const size_t g = host::PlayoutBuffer::kGlide;
    host::PlayoutBuffer b(100, 10000);
    std::vector<int16_t> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(1000 + i);
    b.push(ramp);
    std::vector<int16_t> block(500);
    b.pull(block);
    EXPECT_EQ(block[499], 1499);
    b.pause();
    b.pull(block);
    EXPECT_EQ(b.level(), 3000 - 500 - g) << "a glide's worth plays, fading";
    for (size_t i = 1; i < g; ++i) ASSERT_LE(block[i], block[i - 1] + 1) << "it fades out, never jumps up";
    EXPECT_EQ(block[g - 1], 0);
    EXPECT_EQ(block[499], 0);
    for (int i = 0; i < 10; ++i) b.pull(block);
    EXPECT_EQ(b.level(), 3000 - 500 - g) << "held";
    EXPECT_EQ(b.underruns(), 0u);
    b.resume();
    b.pull(block);
    EXPECT_LT(block[0], 10) << "fades in from silence";
    EXPECT_EQ(block[499], int16_t(1000 + 500 + g + 499)) << "from where it stopped";

    b.push(std::vector<int16_t>(400, 7));
    b.cut();  // a jump: all of it goes
    b.pull(block);
    EXPECT_EQ(block[g], 0) << "what came before the cut fades out";
    b.pull(block);
    b.pull(block);
    EXPECT_EQ(b.level(), 0u) << "and goes";
    b.push(std::vector<int16_t>(600, 9));  // the new place's
    b.pull(block);
    EXPECT_LT(block[0], 1) << "fades in";
    EXPECT_EQ(block[499], 9);
    EXPECT_EQ(b.underruns(), 0u);
}

}  // namespace
