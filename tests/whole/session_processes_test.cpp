// The processes of a watched run in a terminal (the viewer, the emulated
// PC, the look-ahead, a snapshot), each killed or stopped while the viewer
// plays, is paused, steps, shows the key help, records or jumps: every row
// ends by itself, with its status and its words, and leaves no process of
// the run behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pty_program.h"
#include "tests/support/run_binary.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace testing_support;

struct Process {
    pid_t pid;
    std::string name;
    char state;
};

// The processes of session `sid` but zombies, as the process table has them.
std::vector<Process> sessionProcesses(pid_t sid) {
    std::vector<Process> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0, pgrp = 0, session = 0;
        rest >> state >> ppid >> pgrp >> session;
        if (session == sid && state != 'Z') found.push_back({pid, line.substr(open + 1, close - open - 1), state});
    }
    closedir(proc);
    return found;
}

std::vector<pid_t> processesNamed(pid_t sid, const std::string& name) {
    std::vector<pid_t> pids;
    for (const Process& p : sessionProcesses(sid))
        if (p.name == name) pids.push_back(p.pid);
    return pids;
}

std::optional<pid_t> processNamed(pid_t sid, const std::string& name) {
    const std::vector<pid_t> pids = processesNamed(sid, name);
    return pids.empty() ? std::nullopt : std::optional<pid_t>(pids.front());
}

// Waits until `pid` has stopped or ended, as `signal` asks.
void tookEffect(pid_t pid, int signal) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return;
        const char state = line[line.rfind(')') + 2];
        if (signal == SIGSTOP ? state == 'T' : state == 'Z') return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

enum class Kind { Pc, LookAhead, Snapshot, Viewer };
enum class State { Playing, Paused, Stepping, Help, Recording, Jumping };

struct Row {
    const char* name;
    Kind kind;
    int signal;
    State state;
};

const char* processName(Kind k) {
    switch (k) {
        case Kind::Pc: return "mdv-pc";
        case Kind::LookAhead: return "mdv-look-ahead";
        case Kind::Snapshot: return "mdv-snapshot";
        case Kind::Viewer: break;
    }
    return "meridovante";
}

class SessionProcesses : public ::testing::TestWithParam<Row> {};

TEST_P(SessionProcesses, EndsByItselfWithItsStatusAndLeavesNoProcess) {
    const Row& row = GetParam();
    ScratchFolder scratch;
    std::vector<std::string> args{"--terminal", "--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR};
    // The look-ahead is caught while it is still at work only if it has far to go.
    if (row.kind == Kind::LookAhead) args.insert(args.end(), {"--effect", "checkerboard"});
    PtyProgram run(MERIDOVANTE_BINARY, args, scratch.path(""), scratch.path("err.txt"),
                   {{"COLORTERM", "truecolor"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(run.started());
    const pid_t viewer = run.pid();
    std::optional<pid_t> target;
    if (row.kind == Kind::LookAhead) {
        // Caught as early as it can be: it runs ahead at many times real time.
        run.waitUntil([&] { return (target = processNamed(viewer, "mdv-look-ahead")).has_value(); }, 10);
        if (!target) GTEST_SKIP() << "the look-ahead had done its work before it could be caught";
        kill(*target, row.signal);
        tookEffect(*target, row.signal);
    }
    ASSERT_TRUE(run.waitFor("▀"));

    switch (row.state) {
        case State::Playing:
        case State::Jumping: break;
        case State::Paused:
        case State::Stepping:
            run.send(" ");
            ASSERT_TRUE(run.waitFor(" paused at frame "));
            break;
        case State::Help:
            run.send("?");
            ASSERT_TRUE(run.waitFor("Meridovante: the keys"));
            break;
        case State::Recording:
            run.send(keys::kF9);
            ASSERT_TRUE(run.waitFor("recording meridovante-0000.mkv"));
            break;
    }
    if (row.kind == Kind::Snapshot) {
        // Every snapshot: the one a jump needs is surely among them.
        ASSERT_TRUE(run.waitUntil([&] { return processesNamed(viewer, "mdv-snapshot").size() == 7; }, 10));
        for (const pid_t snapshot : processesNamed(viewer, "mdv-snapshot")) {
            kill(snapshot, row.signal);
            tookEffect(snapshot, row.signal);
        }
    } else if (row.kind != Kind::LookAhead) {
        ASSERT_TRUE(run.waitUntil(
            [&] {
                target = row.kind == Kind::Viewer ? std::optional<pid_t>(viewer)
                                                  : processNamed(viewer, processName(row.kind));
                return target.has_value();
            },
            10))
            << processName(row.kind);
        kill(*target, row.signal);
        if (row.kind != Kind::Viewer) tookEffect(*target, row.signal);
    }
    if (row.state == State::Stepping) run.send(".");
    if (row.state == State::Jumping) run.send(keys::kPageDown);

    const bool showEnds = row.kind == Kind::Pc || row.kind == Kind::Viewer;
    int status = -1;
    if (showEnds) {
        status = run.waitForExit(20);
    } else {
        // A copy lost: the show goes on, a jump to it is refused, Escape ends it.
        if (row.state == State::Help) run.send("x");  // closes the help, nothing more
        if (row.kind == Kind::Snapshot) {
            if (row.state != State::Jumping) run.send(keys::kPageDown);
            EXPECT_TRUE(run.waitFor(row.signal == SIGKILL ? "cannot go to DOTS: its snapshot has gone"
                                                          : "cannot go to DOTS: its snapshot is stopped"))
                << "the jump is refused";
        }
        run.send(keys::kEscape);
        status = run.waitForExit(20);
    }
    const std::string err = readFile(scratch.path("err.txt"));
    EXPECT_NE(status, -1) << "the run hung";
    if (row.kind == Kind::Pc && row.signal == SIGKILL) {
        EXPECT_EQ(status, 128 + SIGKILL);
        EXPECT_NE(err.find("the emulated PC's process ended unexpectedly (status 137)"), std::string::npos) << err;
    } else if (row.kind == Kind::Pc) {
        EXPECT_EQ(status, 128 + SIGKILL);
        EXPECT_NE(err.find("the emulated PC's process stopped and did not go on; it was ended"), std::string::npos)
            << err;
    } else if (row.kind == Kind::Viewer) {
        EXPECT_EQ(status, 128 + SIGKILL);
    } else {
        EXPECT_EQ(status, 0) << err;
        EXPECT_NE(run.output().find("A COVID-inspired demo by:"), std::string::npos) << "the closing text";
    }
    if (row.state == State::Recording && row.kind != Kind::Viewer) {
        // What was recorded is a whole file.
        const BinaryRun probe =
            runBinary("/usr/bin/ffprobe", {"-v", "error", scratch.path("meridovante-0000.mkv")}, scratch);
        EXPECT_EQ(probe.status, 0) << probe.err;
    }
    std::vector<Process> left;
    for (int i = 0; i < 100 && !(left = sessionProcesses(viewer)).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const Process& p : left) ADD_FAILURE() << "left behind: " << p.pid << " " << p.name << " " << p.state;
    for (const Process& p : left) kill(p.pid, SIGKILL);
}

std::vector<Row> rows() {
    static std::vector<std::string> names;
    std::vector<Row> all;
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::Pc, "pc"}, {Kind::LookAhead, "look_ahead"}, {Kind::Snapshot, "snapshot"}, {Kind::Viewer, "viewer"}};
    const std::pair<State, const char*> states[] = {{State::Playing, "playing"},     {State::Paused, "paused"},
                                                    {State::Stepping, "stepping"},   {State::Help, "help"},
                                                    {State::Recording, "recording"}, {State::Jumping, "jumping"}};
    names.reserve(64);
    for (const auto& [kind, kindName] : kinds) {
        for (const int signal : {SIGKILL, SIGSTOP}) {
            // A stopped viewer is a viewer who pressed Ctrl+Z: the show waits for it.
            if (kind == Kind::Viewer && signal == SIGSTOP) continue;
            for (const auto& [state, stateName] : states) {
                names.push_back(std::string(kindName) + (signal == SIGKILL ? "_killed_" : "_stopped_") + stateName);
                all.push_back({names.back().c_str(), kind, signal, state});
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryProcessInEveryState, SessionProcesses, ::testing::ValuesIn(rows()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
