// A recording whose ffmpeg fails: one that stops reading, one that ends
// early, one stopped with SIGSTOP, alone and with Ctrl+C on top. Each run
// ends by itself with exit status 4 (130 after Ctrl+C), the reason and no
// file; a run still going after its timeout has hung, and fails the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

struct Fault {
    const char* name;
    const char* script;  // the stand-in ffmpeg's body; it touches "$d/stalled" once it stops taking data
    int signal;          // sent once it has stalled
    int status;
    const char* reason;  // after "capture failed: --record PATH: "
};

// Each reads a few frames first, so that the run is well under way.
constexpr const char* kReadSome = "d=$(dirname \"$0\")\nhead -c 3000000 <&3 >/dev/null\n";

const Fault kFaults[] = {
    {"stops_reading", "touch \"$d/stalled\"\nsleep 1000\n", 0, 4,
     "ffmpeg took nothing for 5 s; ffmpeg was stopped; removed"},
    {"ends_early", "echo 'fake ffmpeg: giving up' >&2\nexit 3\n", 0, 4,
     "ffmpeg stopped reading; ffmpeg ended with status 3: fake ffmpeg: giving up; removed"},
    {"stopped_by_sigstop", "touch \"$d/stalled\"\nkill -STOP $$\n", 0, 4,
     "ffmpeg took nothing for 5 s; ffmpeg was stopped; removed"},
    {"stops_reading_then_ctrl_c", "touch \"$d/stalled\"\nsleep 1000\n", SIGINT, 130,
     "ffmpeg was not reading when the run was interrupted; ffmpeg was stopped; removed"},
    {"stopped_then_ctrl_c", "touch \"$d/stalled\"\nkill -STOP $$\n", SIGINT, 130,
     "ffmpeg was not reading when the run was interrupted; ffmpeg was stopped; removed"},
};

class RecordFault : public testing::TestWithParam<Fault> {};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

TEST_P(RecordFault, EndsByItselfWithTheReasonAndNoFile) {
    const Fault& fault = GetParam();
    ScratchFolder scratch;
    const std::string fake = scratch.path("ffmpeg");
    std::ofstream(fake) << "#!/bin/sh\n" << kReadSome << fault.script;
    chmod(fake.c_str(), 0755);
    RunSetup setup;
    setup.setEnvironment = {{"PATH", pathWithFirst(scratch.root().string())}};
    setup.signal = fault.signal;
    setup.signalWhen = fileExists(scratch.path("stalled"));
    setup.timeoutSeconds = 60;
    const std::string video = scratch.path("x.mkv");
    const WatchedRun run = runWatched(MERIDOVANTE_BINARY, {"--record", video, "--time", "12:00:00.00"}, scratch, setup);
    ASSERT_FALSE(run.hung) << "the recording hung\n" << run.err;
    if (fault.signal) {
        EXPECT_TRUE(run.signalled);
    }
    EXPECT_EQ(run.status, fault.status);
    EXPECT_EQ(lines(run.err).back(), "meridovante: capture failed: --record " + video + ": " + fault.reason) << run.err;
    EXPECT_FALSE(std::filesystem::exists(video));
}

INSTANTIATE_TEST_SUITE_P(StandInFfmpeg, RecordFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& fault) { return std::string(fault.param.name); });

}  // namespace
