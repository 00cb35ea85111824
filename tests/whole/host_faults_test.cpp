// Host faults: files that cannot be written, nowhere to show the demo, signals.
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

TEST(HostFaults, OutputsThatCannotBeWrittenAreReportedAtTheEndAndTheDemoGoesOn) {
    ScratchFolder scratch;
    const std::string nowhere = "/nonexistent-folder/";
    const BinaryRun run = runBinary(
        MERIDOVANTE_BINARY,
        {"--headless", "--frames", "30", "--time", "12:00:00.00", "--screenshot", "10:" + nowhere + "shot.png",
         "--dump-vram", "10:" + nowhere + "vram.bin", "--wav", nowhere + "sound.wav", "--summary",
         nowhere + "summary.txt", "--trace", nowhere + "trace.txt", "--opl-log", nowhere + "opl.txt"},
        scratch);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, kClosingText);
    for (const char* file : {"shot.png", "vram.bin", "sound.wav", "summary.txt", "trace.txt", "opl.txt"})
        EXPECT_NE(run.err.find(nowhere + file + ": No such file or directory\n"), std::string::npos)
            << file << " is not named in:\n"
            << run.err;
    EXPECT_EQ(lines(run.err).size(), 6u) << run.err;
    for (const std::string& line : lines(run.err))
        EXPECT_EQ(line.rfind("meridovante: capture failed: --", 0), 0u) << line;
}

TEST(HostFaults, WithNoDisplayAndNoTerminalItSaysSoAndRunsHeadless) {
    ScratchFolder scratch;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY, {"--frames", "30", "--time", "12:00:00.00"}, scratch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kClosingText);
    EXPECT_NE(run.err.find("no display and no terminal"), std::string::npos) << run.err;
}

// Starts the whole show and signals it once it has presented `frames`
// frames (unless it has ended by then).
WatchedRun signalAfter(int signal, size_t frames, const ScratchFolder& scratch) {
    const std::string summary = scratch.path("summary.txt");
    std::filesystem::remove(summary);
    RunSetup setup;
    setup.signal = signal;
    // The summary is written frame by frame once the machine runs (its
    // lines reach its temporary file a few kilobytes at a time).
    setup.signalWhen = [&](const WatchedRun&) { return lines(temporaryFileOf(summary)).size() >= frames; };
    return runWatched(MERIDOVANTE_BINARY, {"--headless", "--time", "12:00:00.00", "--summary", summary}, scratch,
                      setup);
}

TEST(HostFaults, SignalsAtAnyMomentEndTheDemoTheNormalWay) {
    ScratchFolder scratch;
    int signalled = 0;
    for (const int signal : {SIGTERM, SIGINT}) {
        for (const size_t frames : {size_t(1), size_t(60), size_t(700), size_t(1500), size_t(2600), size_t(4500)}) {
            const WatchedRun run = signalAfter(signal, frames, scratch);
            ASSERT_FALSE(run.hung) << "signal " << signal << " after " << frames << " frames";
            EXPECT_EQ(run.out, kClosingText) << "signal " << signal << " after " << frames << " frames";
            EXPECT_TRUE(run.status == 0 || run.status == 128 + signal) << run.status;
            signalled += run.status == 128 + signal;
        }
    }
    EXPECT_GT(signalled, 0) << "no run was still going when its signal came";
}

}  // namespace
