// The sound of a whole headless run: our tune, from the first frame on, in
// step with the frames, and ending with the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "pc/machine.h"
#include "src/player.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_binary.h"
#include "tests/support/wav_file.h"

using namespace testing_support;

namespace {

constexpr double kSampleRate = double(pc::kOscillatorHz) / double(pc::AdLib::kSamplePeriod);

// The tune on its own: the replay routine stepped 50 times a second on a
// bare machine.
std::vector<int16_t> tuneAlone(double seconds) {
    std::ifstream in(MERIDOVANTE_SOURCE_DIR "/data/morvenda.rad", std::ios::binary);
    const std::vector<uint8_t> tune{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    pc::Machine m(pc::MachineConfig{});
    std::vector<int16_t> out;
    runProgram(m, [&] {
        pc::cli();
        pc::Regs r;
        r.setAh(0x48);
        r.bx = uint16_t(tune.size() / 16 + 1);
        pc::int86(0x21, r);
        const pc::FarPtr block{r.ax, 0};
        std::copy(tune.begin(), tune.end(), pc::bytes(block, uint32_t(tune.size())).begin());
        meridovante::InitPlayer(block, uint16_t(tune.size()));
        m.adlib().enableSamples(true);
        const pc::Time start = m.scheduler().now();
        for (uint64_t k = 0; k < uint64_t(seconds * 50); ++k) {
            m.advanceTo(start + pc::scaleTime(k, pc::kOscillatorHz, 50));
            meridovante::PlayMusic();
        }
        m.advanceTo(start + pc::Time(seconds * double(pc::kOscillatorHz)));
        m.adlib().takeSamples(out);
    });
    return out;
}

size_t onset(const std::vector<int16_t>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(int(s[i])) > 300) return i;
    return s.size();
}

// Loudness every 20 ms from `from` on.
std::vector<double> envelope(const std::vector<int16_t>& s, size_t from, size_t windows) {
    const size_t width = size_t(kSampleRate / 50);
    std::vector<double> out;
    for (size_t w = 0; w < windows && from + (w + 1) * width <= s.size(); ++w) {
        double sum = 0;
        for (size_t i = from + w * width; i < from + (w + 1) * width; ++i) sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / double(width)));
    }
    return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) ma += a[i] / double(n), mb += b[i] / double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

double frameTime(const std::string& summaryLine) {
    const size_t at = summaryLine.find(" t=");
    return at == std::string::npos ? -1 : std::stod(summaryLine.substr(at + 3));
}

TEST(WholeRunMusic, TheRunSoundsOurTuneFromItsFirstFrameToItsEnd) {
    ScratchFolder scratch;
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY,
                                    {"--headless", "--wav", scratch.path("run.wav"), "--time", "12:00:00.00",
                                     "--frames", "800", "--summary", scratch.path("summary.txt")},
                                    scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> frames = lines(readFile(scratch.path("summary.txt")));
    ASSERT_EQ(frames.size(), 801u);
    const double firstFrame = frameTime(frames.front()), lastFrame = frameTime(frames.back());
    const std::vector<int16_t> wav = wavSamples(scratch.path("run.wav"));

    const double sounds = double(onset(wav)) / kSampleRate;
    EXPECT_GE(sounds, firstFrame);
    EXPECT_LT(sounds - firstFrame, 0.2) << "the tune's first line sounds with the first frames";

    const double length = double(wav.size()) / kSampleRate;
    EXPECT_GE(length, lastFrame);
    EXPECT_LT(length - lastFrame, 0.05) << "the sound ends with the run";

    // Over the 11 s of the run (the intro and the start of the theme), the
    // run's loudness follows the tune's own, 20 ms by 20 ms.
    const std::vector<int16_t> alone = tuneAlone(12);
    const size_t windows = size_t((lastFrame - sounds - 0.1) * 50);
    const auto ours = envelope(wav, onset(wav), windows);
    EXPECT_GT(correlation(ours, envelope(alone, onset(alone), windows)), 0.98);
    EXPECT_LT(correlation(ours, envelope(alone, onset(alone) + size_t(kSampleRate / 10), windows)), 0.8)
        << "and would not, 100 ms out of step";
}

}  // namespace
