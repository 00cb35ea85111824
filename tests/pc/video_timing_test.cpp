// Display timing of the three adapters, seen through the input status
// register and the retrace events. Expected figures are the adapters'
// documented timings (dot clock, dots per line, lines per frame, retrace
// lines), not the model's tables.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/machine_fixture.h"
#include "tests/support/video_modes.h"

using namespace testing_support;

namespace {

constexpr uint16_t kStatus = 0x3DA;

struct Timing {
    const char* name;
    pc::AdapterKind adapter;
    int egaSwitch;
    bool mode160x100;  // after the 160x100 set-up
    double clockHz;
    int dotsPerLine, linesPerFrame, retraceLines;
    double refreshHz;
};

const Timing kTimings[] = {
    {"CgaMode03", pc::AdapterKind::Cga, 9, false, 14'318'180, 912, 262, 16, 59.923},
    {"Cga160x100", pc::AdapterKind::Cga, 9, true, 14'318'180, 912, 262, 16, 59.923},
    {"Ega200Lines", pc::AdapterKind::Ega, 8, false, 14'318'180, 912, 262, 3, 59.923},
    {"Ega200Lines160x100", pc::AdapterKind::Ega, 8, true, 14'318'180, 912, 262, 3, 59.923},
    {"Ega350Lines", pc::AdapterKind::Ega, 9, false, 16'257'000, 744, 366, 13, 59.702},
    {"Ega350Lines160x100", pc::AdapterKind::Ega, 9, true, 16'257'000, 744, 366, 13, 59.702},
    {"VgaMode03", pc::AdapterKind::Vga, 9, false, 28'322'000, 900, 449, 2, 70.086},
    {"Vga160x100", pc::AdapterKind::Vga, 9, true, 28'322'000, 900, 449, 2, 70.086},
};

void PrintTo(const Timing& t, std::ostream* os) { *os << t.name; }

double ticks(double dots, double clockHz) { return dots * double(pc::kOscillatorHz) / clockHz; }

pc::MachineConfig configFor(pc::AdapterKind adapter, int egaSwitch) {
    pc::MachineConfig c;
    c.adapter = adapter;
    c.egaSwitch = egaSwitch;
    return c;
}

// Polls 3DAh and notes when bit 3 rises and falls, for `frames` rises or
// until the virtual deadline.
struct Edges {
    std::vector<pc::Time> rises, falls;
};
Edges pollRetraces(pc::Machine& m, size_t frames, double limitSeconds = 10) {
    Edges e;
    const pc::Time deadline = m.scheduler().now() + seconds(limitSeconds);
    bool was = pc::inp(kStatus) & 0x08;
    while (e.rises.size() < frames && m.scheduler().now() < deadline) {
        const pc::Time t = m.scheduler().now();
        const bool is = pc::inp(kStatus) & 0x08;
        if (is && !was) e.rises.push_back(t);
        if (!is && was && !e.rises.empty()) e.falls.push_back(t);
        was = is;
    }
    return e;
}

class VideoTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(VideoTiming, RetraceStartsComeAtTheAdaptersRateAndBit3LastsItsLines) {
    const Timing& t = GetParam();
    pc::Machine m(configFor(t.adapter, t.egaSwitch));
    const double frame = ticks(double(t.dotsPerLine) * t.linesPerFrame, t.clockHz);
    const double retrace = ticks(double(t.dotsPerLine) * t.retraceLines, t.clockHz);
    runProgram(m, [&] {
        if (t.mode160x100) set160x100(m);
        const Edges e = pollRetraces(m, 200);
        ASSERT_EQ(e.rises.size(), 200u);
        for (size_t k = 1; k < e.rises.size(); ++k)
            ASSERT_NEAR(double(e.rises[k] - e.rises[0]), double(k) * frame, 1.0) << "retrace " << k;
        for (size_t k = 0; k < e.falls.size(); ++k)
            ASSERT_NEAR(double(e.falls[k] - e.rises[k]), retrace, 1.0) << "retrace " << k;
    });
    EXPECT_NEAR(m.video().refreshHz(), t.refreshHz, 0.001);
}

TEST_P(VideoTiming, AVirtualMinuteHoldsExactlyTheFramesItsRateGives) {
    const Timing& t = GetParam();
    pc::Machine m(configFor(t.adapter, t.egaSwitch));
    const double frame = ticks(double(t.dotsPerLine) * t.linesPerFrame, t.clockHz);
    std::vector<pc::Time> starts;
    pc::Time end = 0;
    runProgram(m, [&] {
        if (t.mode160x100) set160x100(m);
        m.hooks().retrace = [&] { starts.push_back(m.scheduler().now()); };
        end = m.scheduler().now() + seconds(60);
        m.advanceTo(end);
    });
    ASSERT_FALSE(starts.empty());
    const double expected = std::floor(double(end - starts.front()) / frame) + 1;
    EXPECT_EQ(double(starts.size()), expected);
    EXPECT_NEAR(double(starts.size()), 60 * t.refreshHz, 1.0);
    // No drift: the last start is where the first one and the rate put it.
    EXPECT_NEAR(double(starts.back() - starts.front()), double(starts.size() - 1) * frame, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoTiming, ::testing::ValuesIn(kTimings),
                         [](const ::testing::TestParamInfo<Timing>& p) { return std::string(p.param.name); });

// A retrace wait (bit 3 clear, then set) is a polling loop the
// machine skips through: four reads a frame, and about two more for each
// 50 Hz timer interrupt that breaks in (display enable has changed by then).
TEST(VideoPolling, TheRetraceWaitCostsAHandfulOfStatusReadsAFrame) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        pc::Machine m(configFor(adapter, 9));
        PortLog log;
        log.reads = true;
        runProgram(m, [&] {
            set160x100(m);
            pc::outp(0x43, 0x34);  // 50 Hz, as the demo's timer runs
            pc::outp(0x40, uint8_t(23863 & 0xFF));
            pc::outp(0x40, uint8_t(23863 >> 8));
            m.trace().attach(&log);
            for (int frame = 0; frame < 300; ++frame) waitForRetrace();
            m.trace().detach(&log);
        });
        size_t reads = 0;
        for (const PortLog::Access& a : log.accesses) reads += !a.write && a.port == kStatus && a.depth == 0;
        const double perFrame = double(reads) / 300;
        EXPECT_GE(perFrame, 4.0) << pc::adapterName(adapter);  // two per loop at the least
        EXPECT_LE(perFrame, 6.0) << pc::adapterName(adapter);
        RecordProperty(std::string(pc::adapterName(adapter)) + "_reads_per_frame", std::to_string(perFrame));
    }
}

// Registers far outside any monitor's range give a frame all the same, and
// the machine keeps running.
TEST(VideoTiming, AVerticalTotalOfZeroStillGivesASaneFrame) {
    pc::Machine m(configFor(pc::AdapterKind::Cga, 9));
    runProgram(m, [&] {
        for (uint8_t r : {0x04, 0x07}) {  // R4: one character row of 8 lines; R7: sync in it
            pc::outp(0x3D4, r);
            pc::outp(0x3D5, 0x00);
        }
        const Edges e = pollRetraces(m, 20);
        ASSERT_EQ(e.rises.size(), 20u);
        // (0 + 1) * 8 + 6 = 14 lines of 912 dots; the 16-line sync ends a line early.
        EXPECT_EQ(e.rises[19] - e.rises[18], 14u * 912u);
        EXPECT_EQ(e.falls[5] - e.rises[5], 13u * 912u);
        const uint64_t before = m.video().retraces();
        m.advanceTo(m.scheduler().now() + seconds(1));
        // 1121 retraces a second; a frame is taken at most every millisecond.
        EXPECT_GT(m.video().retraces() - before, 500u);
        EXPECT_LE(m.video().retraces() - before, 1000u);
    });

    pc::Machine vga(configFor(pc::AdapterKind::Vga, 9));
    runProgram(vga, [&] {
        for (auto [index, value] : {std::pair{0x11, 0x00}, {0x06, 0x00}, {0x07, 0x00}, {0x10, 0x00}}) {
            pc::outp(0x3D4, uint8_t(index));  // unprotected, then a 2-line frame with sync at line 0
            pc::outp(0x3D5, uint8_t(value));
        }
        const Edges e = pollRetraces(vga, 10);
        ASSERT_EQ(e.rises.size(), 10u);
        EXPECT_NEAR(double(e.rises[9] - e.rises[8]), ticks(2 * 900, 28'322'000), 1.0);
        const uint64_t before = vga.video().retraces();
        vga.advanceTo(vga.scheduler().now() + seconds(0.1));
        EXPECT_LE(vga.video().retraces() - before, 100u);
    });
}

// A sync position the row counter never reaches: the monitor loses vertical
// hold and bit 3 never rises. Frames still reach the front-end.
TEST(VideoTiming, ASyncBeyondTheTotalNeverRaisesBit3) {
    pc::Machine m(configFor(pc::AdapterKind::Cga, 9));
    runProgram(m, [&] {
        pc::outp(0x3D4, 0x07);  // R7 = 7Fh, beyond R4 = 1Fh
        pc::outp(0x3D5, 0x7F);
        const uint64_t before = m.video().retraces();
        const Edges e = pollRetraces(m, 1, 1.0);
        EXPECT_TRUE(e.rises.empty());
        EXPECT_NEAR(double(m.video().retraces() - before), 59.9, 1.0);
    });
}

}  // namespace
