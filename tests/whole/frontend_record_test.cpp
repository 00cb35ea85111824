// --record: what ffprobe finds in the file, the sound in step with a full
// run, and the errors when ffmpeg is missing or dies. Also --stats.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

constexpr double kVgaHz = 28'322'000.0 / (900.0 * 449.0);
constexpr int kAdLibHz = 49716;

std::string field(const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 1;
    return text.substr(from, text.find('\n', from) - from);
}

double rate(const std::string& fraction) {
    const size_t slash = fraction.find('/');
    return slash == std::string::npos ? 0.0
                                      : std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

std::vector<int16_t> samples(const std::string& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// When the program saw frame `frame`, in seconds, from a --summary.
double timeOf(const std::string& summary, int frame) {
    const std::string key = "frame " + std::to_string(frame) + " t=";
    const size_t at = summary.find(key);
    return at == std::string::npos ? -1.0 : std::stod(summary.substr(at + key.size()));
}

// The retraces from the one of frame `first` to the one of frame `last`.
int retracesBetween(const std::string& summary, int first, int last) {
    return int(std::lround((timeOf(summary, last) - timeOf(summary, first)) * kVgaHz)) + 1;
}

TEST(FrontendRecord, ThreeHundredFramesAtTheRefreshRateWithSoundOfTheSameLength) {
    ScratchFolder scratch;
    const std::string video = scratch.path("run.mkv");
    const BinaryRun run =
        runBinary(MERIDOVANTE_BINARY,
                  {"--record", video, "--frames", "300", "--time", "12:00:00.00", "--stats", "--summary",
                   scratch.path("summary.txt"), "--screenshot-raw", "--screenshot", "300:" + scratch.path("300.png")},
                  scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kClosingText);

    // One picture per retrace from frame 1 to frame 300. Where the program
    // misses a retrace (a timer tick's replay routine can outlast the VGA's
    // two-line vertical sync), the monitor shows that picture twice, and so does the file.
    const int retraces = retracesBetween(readFile(scratch.path("summary.txt")), 1, 300);
    EXPECT_GE(retraces, 300);
    EXPECT_LE(retraces, 310);
    const std::string probe = command(
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=codec_name,nb_read_frames,r_frame_rate,width,height,display_aspect_ratio -of default=nw=1 " +
        video);
    EXPECT_EQ(field(probe, "codec_name"), "ffv1");
    EXPECT_EQ(field(probe, "nb_read_frames"), std::to_string(retraces)) << probe;
    EXPECT_EQ(field(probe, "display_aspect_ratio"), "4:3");
    // Matroska keeps frame durations in nanoseconds: the rate is exact to that.
    EXPECT_NEAR(rate(field(probe, "r_frame_rate")), kVgaHz, 1e-5) << probe;
    EXPECT_NE(run.err.find("stats: " + std::to_string(retraces) + " frames presented"), std::string::npos) << run.err;

    // The sound: FLAC at the AdLib's rate, as long as the video to the sample.
    EXPECT_EQ(field(command("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate "
                            "-of default=nw=1 " +
                            video),
                    "sample_rate"),
              std::to_string(kAdLibHz));
    const std::vector<int16_t> sound = samples(command("ffmpeg -v error -i " + video + " -map 0:a -f s16le -"));
    EXPECT_NEAR(double(sound.size()), retraces * kAdLibHz / kVgaHz, 1.0);

    // Lossless: the last picture is the one the screenshot of frame 300 took.
    const std::string w = field(probe, "width"), h = field(probe, "height");
    const std::string last = command("ffmpeg -v error -i " + video + " -vf 'select=eq(n\\," +
                                     std::to_string(retraces - 1) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    const std::string shot = command("ffmpeg -v error -i " + scratch.path("300.png") + " -s " + w + "x" + h +
                                     " -f rawvideo -pix_fmt rgb24 -");
    EXPECT_EQ(last.size(), size_t(std::stoi(w) * std::stoi(h) * 3));
    EXPECT_TRUE(last == shot) << "the decoded frame differs from the screenshot";
}

TEST(FrontendRecord, StartingAtAFrameKeepsTheMusicInStep) {
    ScratchFolder scratch;
    const BinaryRun full = runBinary(MERIDOVANTE_BINARY,
                                     {"--headless", "--frames", "700", "--time", "12:00:00.00", "--wav",
                                      scratch.path("full.wav"), "--screenshot-raw", "--screenshot",
                                      "600:" + scratch.path("600.png"), "--summary", scratch.path("summary.txt")},
                                     scratch);
    ASSERT_EQ(full.status, 0) << full.err;
    const std::string video = scratch.path("late.mkv");
    const BinaryRun late =
        runBinary(MERIDOVANTE_BINARY,
                  {"--record", video, "--start-frame", "600", "--frames", "700", "--time", "12:00:00.00"}, scratch);
    ASSERT_EQ(late.status, 0) << late.err;

    // The first picture is frame 600's.
    const std::string first = command("ffmpeg -v error -i " + video + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    const std::string shot = command("ffmpeg -v error -i " + scratch.path("600.png") + " -f rawvideo -pix_fmt rgb24 -");
    EXPECT_TRUE(!first.empty() && first == shot) << "first frame of the late recording is not frame 600";

    // The sound is the full run's from that retrace on, sample for sample:
    // the chip played through the skipped frames.
    const std::vector<int16_t> all = samples(readFile(scratch.path("full.wav")).substr(44));
    const std::vector<int16_t> part = samples(command("ffmpeg -v error -i " + video + " -map 0:a -f s16le -"));
    ASSERT_GT(part.size(), 4000u);
    const size_t expectedAt = size_t(timeOf(readFile(scratch.path("summary.txt")), 600) * kAdLibHz);
    size_t found = SIZE_MAX;
    for (size_t at = expectedAt - 50; at < expectedAt + 50 && found == SIZE_MAX; ++at)
        if (std::equal(part.begin(), part.begin() + 4000, all.begin() + std::ptrdiff_t(at))) found = at;
    ASSERT_NE(found, SIZE_MAX) << "the late recording's sound is not in the full run's";
    const size_t common = std::min(part.size(), all.size() - found) - 2000;  // the full run ends differently
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + std::ptrdiff_t(common), all.begin() + std::ptrdiff_t(found)));
}

TEST(FrontendRecord, MissingFfmpegIsAClearErrorBeforeTheRun) {
    ScratchFolder scratch;
    const PathOverride path(scratch.root().string());
    const BinaryRun run = runBinary(
        MERIDOVANTE_BINARY, {"--record", scratch.path("x.mkv"), "--frames", "10", "--time", "12:00:00.00"}, scratch);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err,
              "meridovante: capture failed: --record " + scratch.path("x.mkv") + ": ffmpeg is not on the PATH\n");
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path("x.mkv")));
}

TEST(FrontendRecord, FfmpegDyingMidRunEndsTheRunWithAnError) {
    ScratchFolder scratch;
    // An "ffmpeg" that takes two frames' worth and leaves.
    const std::string fake = scratch.path("ffmpeg");
    std::ofstream(fake) << "#!/bin/sh\nhead -c 2400000 <&3 >/dev/null\nexit 7\n";
    chmod(fake.c_str(), 0755);
    const PathOverride path(pathWithFirst(scratch.root().string()));
    const BinaryRun run = runBinary(
        MERIDOVANTE_BINARY, {"--record", scratch.path("x.mkv"), "--frames", "300", "--time", "12:00:00.00"}, scratch);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(lines(run.err).back(), "meridovante: capture failed: --record " + scratch.path("x.mkv") +
                                         ": ffmpeg stopped reading; ffmpeg ended with status 7; removed")
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.path("x.mkv")));
}

TEST(FrontendRecord, StatsOfAHeadlessRun) {
    ScratchFolder scratch;
    const BinaryRun run =
        runBinary(MERIDOVANTE_BINARY, {"--headless", "--frames", "300", "--time", "12:00:00.00", "--stats"}, scratch);
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> err = lines(run.err);
    ASSERT_EQ(err.size(), 3u) << run.err;
    EXPECT_NE(err[0].find("0 display frames dropped"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("301 frames seen by the program"), std::string::npos) << err[0];
    EXPECT_NE(err[1].find("0 audio underruns (no sound output)"), std::string::npos) << err[1];
    EXPECT_NE(err[2].find("214 timer ticks, 4.31 s virtual"), std::string::npos) << err[2];
    EXPECT_NE(err[2].find("s CPU"), std::string::npos) << err[2];
}

}  // namespace
