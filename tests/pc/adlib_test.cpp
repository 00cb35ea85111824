// The AdLib card: ports, timers, the OPL2 waveform rule and sound on demand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <adplug/nukedopl.h>
}

#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

void opl(uint8_t reg, uint8_t value) {
    pc::outp(0x388, reg);
    pc::outp(0x389, value);
}

// A plain organ-like voice on channel 0: modulator slot 00h, carrier slot 03h.
void keyNote(bool on) {
    opl(0x20, 0x01);
    opl(0x23, 0x01);
    opl(0x40, 0x10);
    opl(0x43, 0x00);
    opl(0x60, 0xF0);
    opl(0x63, 0xF4);  // fast attack, quick decay of the release below
    opl(0x80, 0x77);
    opl(0x83, 0x17);
    opl(0xA0, 0x41);
    opl(0xB0, uint8_t((on ? 0x20 : 0x00) | 0x12));  // block 4, F-number 241h: A, 438 Hz
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

TEST(AdLib, AKeyedNoteSoundsAndAReleasedOneDecaysToSilence) {
    pc::Machine m(pc::MachineConfig{});
    std::vector<int16_t> samples;
    runProgram(m, [&] {
        m.adlib().enableSamples(true);
        keyNote(true);
        m.advanceTo(m.scheduler().now() + seconds(0.5));
        pc::outp(0x388, 0xB0);
        pc::outp(0x389, 0x12);  // key off
        m.advanceTo(m.scheduler().now() + seconds(1.0));
        m.adlib().takeSamples(samples);
    });
    ASSERT_NEAR(double(samples.size()), 1.5 * 49716, 200);
    EXPECT_GT(rms(samples, 2000, 20000), 500.0) << "the held note sounds";
    EXPECT_LT(rms(samples, samples.size() - 5000, samples.size()), 1.0) << "the released note has died away";
}

TEST(AdLib, SamplesFollowTheClockExactly) {
    pc::Machine m(pc::MachineConfig{});
    std::vector<int16_t> samples;
    runProgram(m, [&] {
        m.adlib().enableSamples(true);
        const pc::Time start = m.scheduler().now();
        m.adlib().takeSamples(samples);
        samples.clear();
        m.advanceTo(start + 288 * 1000);
        m.adlib().takeSamples(samples);
    });
    EXPECT_EQ(samples.size(), 1000u) << "one sample per 288 oscillator periods";
}

TEST(AdLib, WritesReachTheChipAtTheirTimeLikeABareChip) {
    // The same writes fed by hand to a bare Nuked core, at the same sample
    // positions, give the same samples: our layer adds timing only.
    pc::Machine m(pc::MachineConfig{});
    std::vector<int16_t> ours;
    std::vector<pc::AdLib::RegisterWrite> writes;
    runProgram(m, [&] {
        m.adlib().enableSamples(true);
        m.adlib().enableWriteLog(true);
        opl(0x01, 0x20);
        keyNote(true);
        m.advanceTo(m.scheduler().now() + seconds(0.2));
        m.adlib().takeSamples(ours);
        writes = m.adlib().writeLog();
    });
    opl3_chip chip;
    OPL3_Reset(&chip, pc::AdLib::kSampleRateHz);
    std::vector<int16_t> bare;
    size_t next = 0;
    for (uint64_t k = 0; bare.size() < ours.size(); ++k) {
        while (next < writes.size() && writes[next].time <= k * pc::AdLib::kSamplePeriod) {
            OPL3_WriteReg(&chip, writes[next].reg, writes[next].value);
            ++next;
        }
        int16_t frame[2];
        OPL3_Generate(&chip, frame);
        bare.push_back(frame[0]);
    }
    EXPECT_EQ(ours, bare);
}

TEST(AdLib, WaveformSelectOnlyWhileEnabled) {
    // OPL2: E0h-F5h writes are ignored while bit 5 of register 01h is clear.
    auto render = [](bool enable) {
        pc::Machine m(pc::MachineConfig{});
        std::vector<int16_t> s;
        runProgram(m, [&] {
            m.adlib().enableSamples(true);
            opl(0x01, enable ? 0x20 : 0x00);
            opl(0xE3, 0x01);  // carrier: half sine
            keyNote(true);
            m.advanceTo(m.scheduler().now() + seconds(0.1));
            m.adlib().takeSamples(s);
        });
        return s;
    };
    const auto withWse = render(true), withoutWse = render(false);
    auto negativeShare = [](const std::vector<int16_t>& s) {
        size_t n = 0;
        for (size_t i = 1000; i < s.size(); ++i) n += s[i] < -200;
        return double(n) / double(s.size() - 1000);
    };
    EXPECT_LT(negativeShare(withWse), 0.02) << "a half sine carrier never swings negative";
    EXPECT_GT(negativeShare(withoutWse), 0.2) << "without WSE it stays a sine";
}

TEST(AdLib, Timer1SetsItsStatusFlags) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        EXPECT_EQ(pc::inp(0x388) & 0xE0, 0x00);
        opl(0x02, 0xFF);  // one step: 80 us
        opl(0x04, 0x21);  // mask timer 2, start timer 1
        m.advanceTo(m.scheduler().now() + seconds(0.0001));
        EXPECT_EQ(pc::inp(0x388) & 0xE0, 0xC0);
        opl(0x04, 0x80);
        EXPECT_EQ(pc::inp(0x388) & 0xE0, 0x00);
    });
}

}  // namespace
