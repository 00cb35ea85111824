// Host faults: files that cannot be written, nowhere to show the demo, signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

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

// Starts the whole show, signals it once it has presented `frames` frames
// (or once it has ended), and returns its exit status and output.
BinaryRun signalAfter(int signal, size_t frames, const ScratchFolder& scratch) {
    const std::string summary = scratch.path("summary.txt");
    std::filesystem::remove(summary);
    std::vector<std::string> all{MERIDOVANTE_BINARY, "--headless", "--time", "12:00:00.00", "--summary", summary};
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = scratch.path("stdout.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    BinaryRun run;
    if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    // The summary is written frame by frame once the machine runs (its
    // lines reach the file a few kilobytes at a time).
    int wstatus = 0;
    bool ended = false;
    for (;;) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (lines(readFile(summary)).size() >= frames) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!ended) {
        kill(pid, signal);
        waitpid(pid, &wstatus, 0);
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = readFile(outPath);
    return run;
}

TEST(HostFaults, SignalsAtAnyMomentEndTheDemoTheNormalWay) {
    ScratchFolder scratch;
    int signalled = 0;
    for (const int signal : {SIGTERM, SIGINT}) {
        for (const size_t frames : {size_t(1), size_t(60), size_t(700), size_t(1500), size_t(2600), size_t(4500)}) {
            const BinaryRun run = signalAfter(signal, frames, scratch);
            EXPECT_EQ(run.out, kClosingText) << "signal " << signal << " after " << frames << " frames";
            EXPECT_TRUE(run.status == 0 || run.status == 128 + signal) << run.status;
            signalled += run.status == 128 + signal;
        }
    }
    EXPECT_GT(signalled, 0) << "no run was still going when its signal came";
}

}  // namespace
