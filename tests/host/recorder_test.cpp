// The recorder against a stand-in console and a stand-in ffmpeg that keeps
// the two streams it is sent: which pictures go into the video, and the
// sound that goes with them, to the video's length exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/contract/frontend.h"
#include "host/options/options.h"
#include "host/recorder/recorder.h"
#include "tests/host/fake_ffmpeg.h"
#include "tests/host/fakes.h"
#include "tests/support/run_binary.h"

using namespace host_testing;
using testing_support::readFile;
using testing_support::ScratchFolder;

namespace {

TEST(RecordFrontEnd, EachPresentedPictureWithTheSoundThatFollowsItCutToTheVideosLength) {
    FakeFfmpeg ffmpeg;
    host::Options options;
    options.recordPath = ffmpeg.path("out.mkv");
    std::FILE* err = std::tmpfile();
    host::CaptureReport report;
    auto recorder = host::makeRecordFrontEnd(options, err, report);
    FakeConsole console;
    std::string error;
    ASSERT_TRUE(recorder->start(console, error)) << error;
    recorder->begin(console);

    const host::Picture a = quadrants(8, 6, 1, 2, 3, 4), b = quadrants(8, 6, 5, 6, 7, 8);
    const host::Picture large = quadrants(16, 12, 9, 10, 11, 12), last = quadrants(8, 6, 13, 14, 15, 16);
    struct Retrace {
        const host::Picture& picture;
        std::vector<int16_t> sound;  // made since the previous retrace
        bool presented;              // the program presented a frame after it
    };
    const Retrace retraces[] = {
        {a, ramp(0, 700), true},     // the sound before the first picture is not in the video
        {b, ramp(1000, 700), true},  // goes with a
        {large, ramp(2000, 700), true},
        {last, ramp(3000, 700), false},  // the shut-down's screen: not in the video
    };
    std::vector<int16_t> expectedSound;
    for (const Retrace& r : retraces) {
        console.picture = r.picture;
        console.samples = r.sound;
        recorder->onRetrace(console);
        if (r.presented) recorder->onFrame(console, 0);
        if (&r != &retraces[0]) expectedSound.insert(expectedSound.end(), r.sound.begin(), r.sound.end());
    }
    console.samples = ramp(4000, 10);
    recorder->stop(console);
    expectedSound.insert(expectedSound.end(), console.samples.begin(), console.samples.end());

    // Three frames, the larger picture scaled to the first one's size.
    std::vector<uint32_t> expectedVideo = a.pixels;
    expectedVideo.insert(expectedVideo.end(), b.pixels.begin(), b.pixels.end());
    const host::Picture scaled = quadrants(8, 6, 9, 10, 11, 12);
    expectedVideo.insert(expectedVideo.end(), scaled.pixels.begin(), scaled.pixels.end());
    EXPECT_EQ(ffmpeg.video(), expectedVideo);
    // Three frames at 70 Hz last 2,130.7 samples: the last one's sound is
    // padded with its final sample to 2,131.
    expectedSound.resize(2131, expectedSound.back());
    EXPECT_EQ(ffmpeg.audio(), expectedSound);
    EXPECT_EQ(recorder->stats().presented, 3u);
    EXPECT_TRUE(report.empty());
    std::rewind(err);
    char line[256] = {};
    EXPECT_NE(std::fgets(line, sizeof line, err), nullptr);
    EXPECT_NE(std::strstr(line, "recorded 3 frames"), nullptr) << line;
    std::fclose(err);
}

}  // namespace
