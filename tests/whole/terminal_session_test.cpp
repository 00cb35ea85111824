// The watched run in a terminal, driven through a pseudo-terminal as a
// viewer drives it: the picture, Ctrl+C, and the jumps and recordings of the
// watching session, judged against headless recordings of the same frames.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/pty_program.h"
#include "tests/support/run_binary.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace testing_support;

// The demo in the terminal from 12:00:00, sound to SDL's dummy device (which
// plays in real time), in `scratch`, where F9's recordings land.
std::vector<std::string> watched(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--terminal", "--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}
const std::vector<std::pair<std::string, std::string>> kTerminal = {{"COLORTERM", "truecolor"},
                                                                    {"SDL_AUDIODRIVER", "dummy"}};

std::string decoded(const std::string& file, const std::string& stream, const ScratchFolder& scratch) {
    const BinaryRun run = runBinary(
        "/usr/bin/ffmpeg",
        {"-v", "error", "-i", file, "-map", "0:" + stream, "-f", stream == "v" ? "rawvideo" : "s16le", "-"}, scratch);
    return run.status == 0 ? run.out : std::string();
}

// Whether `file`, a recording from frame `first` of `frames` frames, holds
// exactly what a headless recording started there does: every picture, and
// the sound but for the last frame's (which a recording cuts to the video's length).
void expectAHeadlessRunFromThere(const std::string& file, uint64_t first, uint64_t frames,
                                 const ScratchFolder& scratch) {
    SCOPED_TRACE(file + " from frame " + std::to_string(first));
    const std::string reference = scratch.path("headless-" + std::to_string(first) + ".mkv");
    const BinaryRun made =
        runBinary(MERIDOVANTE_BINARY,
                  {"--record", reference, "--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR, "--start-frame",
                   std::to_string(first), "--frames", std::to_string(first + frames - 1)},
                  scratch);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string video = decoded(file, "v", scratch), expected = decoded(reference, "v", scratch);
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.size(), expected.size());
    EXPECT_TRUE(video == expected) << "the pictures differ";
    const std::string sound = decoded(file, "a", scratch), headless = decoded(reference, "a", scratch);
    const size_t lastFrame = 2 * 710;  // bytes of one frame's sound, and some
    ASSERT_GT(sound.size(), lastFrame);
    ASSERT_GE(headless.size(), sound.size());
    EXPECT_TRUE(sound.compare(0, sound.size() - lastFrame, headless, 0, sound.size() - lastFrame) == 0)
        << "the sound differs";
}

TEST(TerminalSession, ShowsHalfBlocksInTruecolourAndCtrlCEndsTheDemoTheNormalWay) {
    ScratchFolder scratch;
    PtyProgram run(MERIDOVANTE_BINARY, watched({"--mute"}), scratch.path(""), scratch.path("err.txt"), kTerminal);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("\x1b[?1049h")) << "the alternate screen";
    // The group logo fades in: a lit colour comes within seconds.
    ASSERT_TRUE(run.waitUntil(
        [&] {
            const std::string& out = run.output();
            for (size_t at = out.find("38;2;"); at != std::string::npos; at = out.find("38;2;", at + 5))
                if (out.compare(at, 10, "38;2;0;0;0") != 0) return true;
            return false;
        },
        30))
        << "a lit colour";
    EXPECT_GT(run.output().find("▀"), 0u);
    run.mark();
    run.send(keys::kCtrlC);
    EXPECT_EQ(run.waitForExit(), 130);
    const std::string& out = run.output();
    const size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << "the alternate screen is left";
    EXPECT_NE(out.rfind("\x1b[?25h"), std::string::npos) << "the cursor is shown again";
    EXPECT_NE(out.find("A COVID-inspired demo by:", left), std::string::npos) << "the closing text, on the main screen";
    const termios before = run.settingsBefore(), after = run.settingsNow();
    EXPECT_EQ(before.c_lflag, after.c_lflag) << "the terminal's input mode";
    EXPECT_EQ(before.c_iflag, after.c_iflag);
}

// Paused, Page Down goes to the dots' first frame, and F9 with two frame
// steps records it and the two after it; Page Down goes on to the plasma,
// and Page Up in its first seconds back to the dots' first frame, recorded
// the same way.
TEST(TerminalSession, JumpsAndRecordingsAreAHeadlessRunFromTheEffectsFirstFrame) {
    ScratchFolder scratch;
    PtyProgram run(MERIDOVANTE_BINARY, watched(), scratch.path(""), scratch.path("err.txt"), kTerminal);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("▀"));
    const auto step = [&](std::string_view keys, const std::string& then) {
        run.send(keys);
        ASSERT_TRUE(run.waitFor(then)) << "after " << testing::PrintToString(std::string(keys)) << ": " << then;
    };
    // Three frames from the one on screen: F9, two steps, F9, and one more
    // step for the sound after the last frame to come.
    const auto recordThree = [&](int n, uint64_t from, const std::string& effect) {
        const auto paused = [&](uint64_t frame) {
            return " paused at frame " + std::to_string(frame) + " (" + effect + ") ";
        };
        step(keys::kF9, "recording meridovante-000" + std::to_string(n) + ".mkv");
        ASSERT_TRUE(run.waitFor(paused(from)));
        step(".", paused(from + 1));
        step(".", paused(from + 2));
        step(keys::kF9, "recording stopped");
        step(".", paused(from + 3));
    };
    step(" ", " paused at frame ");
    step(keys::kPageDown, " DOTS ");
    recordThree(0, 719, "dots");
    step(keys::kPageDown, " PLASMA ");
    step(keys::kPageUp, " DOTS ");
    recordThree(1, 719, "dots");
    run.send(keys::kEscape);
    ASSERT_EQ(run.waitForExit(), 0);
    EXPECT_NE(run.output().find("A COVID-inspired demo by:"), std::string::npos) << "the closing text";
    const std::string err = readFile(scratch.path("err.txt"));
    EXPECT_NE(err.find("recording ./meridovante-0000.mkv from frame 719"), std::string::npos) << err;
    EXPECT_NE(err.find("recording ./meridovante-0001.mkv from frame 719"), std::string::npos) << err;
    for (const char* recording : {"meridovante-0000.mkv", "meridovante-0001.mkv"})
        expectAHeadlessRunFromThere(scratch.path(recording), 719, 3, scratch);
}

}  // namespace
